// The keys of an entry, and reading each setting back from the mouse for `save`.

#include "keys.hpp"

#include "grammar.hpp"
#include "orlix/hid/scroll.hpp"
#include "orlix/hid/settings.hpp"

namespace orlix::profile {

namespace {

// Also used for each stage in stages_table, so X comes first in both places; 800 by 400 becomes
// [800, 400].
toml::array pair(hid::Dpi d) {
    toml::array a;
    a.push_back(static_cast<std::int64_t>(d.x));
    a.push_back(static_cast<std::int64_t>(d.y));
    return a;
}

/// One number when both axes agree, as a user would write it.
void put_dpi(toml::table& out, std::string_view key, hid::Dpi d) {
    // Equal axes such as 800 and 800 give the plain number 800; 800 and 1600 give the array [800,
    // 1600].
    if (d.x == d.y) {
        out.insert_or_assign(key, static_cast<std::int64_t>(d.x));
    } else {
        out.insert_or_assign(key, pair(d));
    }
}

}  // namespace

toml::table stages_table(std::uint8_t active, std::span<const hid::DpiStage> stages) {
    toml::array list;
    for (const hid::DpiStage& s : stages) list.push_back(pair(s));
    toml::table t;
    t.insert_or_assign("active", static_cast<std::int64_t>(active));
    t.insert_or_assign("list", std::move(list));
    // Inline keeps the whole table as the key's value on one line instead of under a header of its
    // own.
    t.is_inline(true);
    return t;
}

namespace {

/// A setting that the mouse reports as one number.
template <auto get>
hid::Status read_number(const hid::DeviceHandle& device, std::string_view key, toml::table& out) {
    // The getter is a template argument, so each instance is a plain function that fits Row::read.
    // `out` is touched only after a successful read, so a failure adds no key.
    auto value = get(device);
    if (!value) return std::move(value).error();
    out.insert_or_assign(key, static_cast<std::int64_t>(*value));
    return {};
}

hid::Status read_dpi(const hid::DeviceHandle& device, std::string_view key, toml::table& out) {
    auto dpi = hid::get_dpi(device);
    if (!dpi) return std::move(dpi).error();
    put_dpi(out, key, *dpi);
    return {};
}

hid::Status read_stages(const hid::DeviceHandle& device, std::string_view key, toml::table& out) {
    auto read = hid::get_dpi_stages(device);
    if (!read) return std::move(read).error();
    out.insert_or_assign(key, stages_table(read->active, read->stages()));
    return {};
}

hid::Status read_scroll(const hid::DeviceHandle& device, std::string_view key, toml::table& out) {
    auto scroll = hid::get_scroll(device);
    if (!scroll) return std::move(scroll).error();
    toml::table t;
    // The comparison serves as the index: FreeSpin picks word 1, any other mode word 0, so this
    // relies on the order of the words in the grammar.
    t.insert_or_assign("mode",
                       std::string(grammar::scroll_words(
                           hid::ScrollSetting::Mode)[scroll->mode == hid::ScrollMode::FreeSpin]));
    t.insert_or_assign("acceleration", scroll->acceleration);
    t.insert_or_assign("smart_reel", scroll->smart_reel);
    t.is_inline(true);
    out.insert_or_assign(key, std::move(t));
    return {};
}

hid::Status read_brightness(const hid::DeviceHandle& device, std::string_view key,
                            toml::table& out) {
    toml::table zones;
    // Lighting is dereferenced unchecked, so call this only for a model that passes
    // has_brightness.
    for (const hid::Zone& zone : device.spec().lighting->zones) {
        if (!zone.brightness) continue;
        auto level = hid::get_brightness(device, zone);
        // The zones gather in a local table, so an error at a later zone leaves `out` without a
        // half-filled key.
        if (!level) return std::move(level).error();
        zones.insert_or_assign(lower(zone.name), static_cast<std::int64_t>(*level));
    }
    zones.is_inline(true);
    out.insert_or_assign(key, std::move(zones));
    return {};
}

/// Whether the model has this capability group.
template <auto group>
bool has(const hid::DeviceSpec& spec) {
    return (spec.*group).has_value();
}
// Lighting alone is not enough: a model whose zones all lack brightness would otherwise get an
// empty table.
bool has_brightness(const hid::DeviceSpec& spec) {
    if (!spec.lighting) return false;
    for (const hid::Zone& zone : spec.lighting->zones) {
        if (zone.brightness) return true;
    }
    return false;
}

}  // namespace

// check_entry walks this table too, so a new row also makes its key known there, and of several
// bad values the one earliest here is reported, wherever it stands in the file. The size is
// repeated in the header's extern declaration, which also gives this constexpr array external
// linkage. The read of `effect` is null, so test it before calling.
constexpr std::array<Row, 8> ROWS{{
    {"poll", plan_poll, read_number<hid::get_polling_rate>, has<&hid::DeviceSpec::polling>},
    {"dpi", plan_dpi, read_dpi, has<&hid::DeviceSpec::dpi>},
    {"stages", plan_stages, read_stages, hid::has_stage_commands},
    {"idle", plan_idle, read_number<hid::get_idle_timeout>, has<&hid::DeviceSpec::idle>},
    {"threshold", plan_threshold, read_number<hid::get_low_battery_threshold>,
     has<&hid::DeviceSpec::battery>},
    {"scroll", plan_scroll, read_scroll, has<&hid::DeviceSpec::scroll>},
    {"brightness", plan_brightness, read_brightness, has_brightness},
    {"effect", plan_effect, nullptr, has<&hid::DeviceSpec::lighting>},
}};

}  // namespace orlix::profile
