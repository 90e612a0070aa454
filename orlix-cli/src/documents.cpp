/*
 * Builds the JSON text of each command as one complete string. Small value writers append a single
 * value to a Writer that the caller owns, and the public functions supply the object around it:
 * member() for a document with one key, info() for the object that holds many. Since both go
 * through the same value writers, a change to one of them changes every document that shows the
 * setting. Calls on a Writer must follow the JSON order: a key, then exactly one value, every
 * begin closed by its end, and finish() last, on a writer given up with std::move.
 */
#include "documents.hpp"

#include <fmt/format.h>

#include <type_traits>
#include <variant>

#include "grammar.hpp"
#include "json.hpp"
#include "orlix/hid/protocol.hpp"
#include "scroll.hpp"

namespace orlix::documents {

namespace {

using json::Writer;

/// Zone names as keys: the catalogue's names in lower case ("Logo" -> "logo").
std::string zone_key(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        // Only ASCII letters change, whatever the locale; digits, spaces and other bytes pass
        // through as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Writes bare members, so the caller must have opened an object first; list() and info() both do.
void identity(Writer& w, const hid::DeviceSpec& model) {
    w.key("name").string(model.name);
    // Four hex digits with leading zeros, the form --device takes: 0x1532 and 0x00a3 give
    // "1532:00a3", while the two number members below give 5426 and 163.
    w.key("id").string(fmt::format("{:04x}:{:04x}", model.vid, model.pid));
    w.key("vendor_id").number(model.vid);
    w.key("product_id").number(model.pid);
}

void dpi_value(Writer& w, hid::Dpi dpi) {
    w.begin_object().key("x").number(dpi.x).key("y").number(dpi.y).end_object();
}

void poll_value(Writer& w, std::uint16_t hz) {
    w.begin_object().key("hz").number(hz).end_object();
}

// The zones are keys of one object, not an array, so their names must still differ once in lower
// case. An empty span would give {}.
void brightness_value(Writer& w, std::span<const ZoneLevel> zones) {
    w.begin_object();
    for (const ZoneLevel& z : zones) w.key(zone_key(z.zone)).number(z.value);
    w.end_object();
}

// `active` counts from 1 while the JSON array counts from 0: an active of 2 means the element at
// index 1 of "list".
void stages_value(Writer& w, std::uint8_t active, std::span<const hid::DpiStage> stages) {
    w.begin_object().key("active").number(active).key("list").begin_array();
    for (const hid::DpiStage& s : stages) dpi_value(w, s);
    w.end_array().end_object();
}

void battery_value(Writer& w, const hid::BatteryStatus& b) {
    w.begin_object()
        .key("level")
        .number(b.level)
        .key("charging")
        .boolean(b.charging)
        .key("threshold")
        .number(b.threshold)
        .end_object();
}

void idle_value(Writer& w, std::uint16_t seconds) {
    w.begin_object().key("seconds").number(seconds).end_object();
}

// Keys of the scroll settings, in the order of hid::ScrollSetting.
constexpr std::string_view SCROLL_KEYS[] = {"mode", "acceleration", "smart_reel"};

/// One scroll setting as a member: the mode as its word, the switches as booleans.
void scroll_member(Writer& w, hid::ScrollSetting setting, bool on) {
    // The enumerator is the index, without a range check. A new ScrollSetting needs its key at the
    // same position, or this reads past the table.
    w.key(SCROLL_KEYS[static_cast<std::size_t>(setting)]);
    if (setting == hid::ScrollSetting::Mode) {
        w.string(scroll_mode_word(on ? hid::ScrollMode::FreeSpin : hid::ScrollMode::Tactile));
    } else {
        w.boolean(on);
    }
}

void scroll_value(Writer& w, const hid::ScrollSettings& s) {
    w.begin_object();
    // The mode is reduced to a boolean here and scroll_member() turns it back into a word, so that
    // a full read and a write of one setting share the same code.
    scroll_member(w, hid::ScrollSetting::Mode, s.mode == hid::ScrollMode::FreeSpin);
    scroll_member(w, hid::ScrollSetting::Acceleration, s.acceleration);
    scroll_member(w, hid::ScrollSetting::SmartReel, s.smart_reel);
    w.end_object();
}

void color_value(Writer& w, hid::Rgb c) {
    w.begin_object()
        .key("red")
        .number(c.r)
        .key("green")
        .number(c.g)
        .key("blue")
        .number(c.b)
        .end_object();
}

/// {"<name>": value}
template <class F>
std::string member(std::string_view name, F&& value) {
    Writer w;
    w.begin_object().key(name);
    // The callback must write exactly one value, since a key is already waiting for it. It runs
    // before member() returns, which is why the callers may capture their parameters and locals by
    // reference.
    value(w);
    w.end_object();
    return std::move(w).finish();
}

}  // namespace

std::string list(std::span<const hid::SupportedDevice> devices) {
    Writer w;
    w.begin_array();
    for (const hid::SupportedDevice& d : devices) {
        w.begin_object();
        // The spec is dereferenced unchecked: every device in the span has to carry one.
        identity(w, *d.spec);
        w.key("interface").number(d.interface_number);
        // The key is written in any case, with null for a device without a serial number, so all
        // elements have the same members. info() leaves the key out instead.
        w.key("serial");
        if (d.serial_number) {
            w.string(*d.serial_number);
        } else {
            w.null();
        }
        w.end_object();
    }
    w.end_array();
    return std::move(w).finish();
}

// Each setting that the report lacks is left out along with its key, so a reader must test for the
// key. `r.model` has to be set, as identity() needs it.
std::string info(std::string_view version, const InfoReport& r) {
    Writer w;
    w.begin_object().key("version").string(version);
    identity(w, *r.model);
    if (r.firmware) {
        w.key("firmware").begin_object().key("major").number(r.firmware->major);
        w.key("minor").number(r.firmware->minor).end_object();
    }
    if (r.serial) w.key("serial").string(*r.serial);
    // key() hands back the writer, and as an argument it is evaluated before the call, so the key
    // is in place when the value is written.
    if (r.dpi) dpi_value(w.key("dpi"), *r.dpi);
    if (r.poll) poll_value(w.key("poll"), *r.poll);
    if (r.scroll) scroll_value(w.key("scroll"), *r.scroll);
    // Brightness is a list rather than an optional, so here emptiness stands for "not read".
    if (!r.brightness.empty()) brightness_value(w.key("brightness"), r.brightness);
    if (r.stages) stages_value(w.key("stages"), r.stages->active, r.stages->stages());
    if (r.battery) battery_value(w.key("battery"), *r.battery);
    if (r.idle) idle_value(w.key("idle"), *r.idle);
    w.end_object();
    return std::move(w).finish();
}

std::string dpi(hid::Dpi dpi) {
    return member("dpi", [&](Writer& w) { dpi_value(w, dpi); });
}

std::string poll(std::uint16_t hz) {
    return member("poll", [&](Writer& w) { poll_value(w, hz); });
}

std::string brightness(std::string_view zone, std::uint8_t value) {
    const ZoneLevel level{zone, value};
    // A single level is passed as a span of length 1 over the local, to reuse the writer for many
    // zones.
    return member("brightness", [&](Writer& w) { brightness_value(w, {&level, 1}); });
}

std::string stages(std::uint8_t active, std::span<const hid::DpiStage> stages) {
    return member("stages", [&](Writer& w) { stages_value(w, active, stages); });
}

std::string battery(const hid::BatteryStatus& battery) {
    return member("battery", [&](Writer& w) { battery_value(w, battery); });
}

std::string threshold(std::uint8_t percent) {
    return member("threshold",
                  [&](Writer& w) { w.begin_object().key("percent").number(percent).end_object(); });
}

std::string idle(std::uint16_t seconds) {
    return member("idle", [&](Writer& w) { idle_value(w, seconds); });
}

std::string scroll(const hid::ScrollSettings& scroll) {
    return member("scroll", [&](Writer& w) { scroll_value(w, scroll); });
}

std::string scroll_setting(hid::ScrollSetting setting, bool on) {
    return member("scroll", [&](Writer& w) {
        w.begin_object();
        scroll_member(w, setting, on);
        w.end_object();
    });
}

std::string effect(EffectKind kind, std::string_view zone, const hid::Effect& effect) {
    return member("effect", [&](Writer& w) {
        w.begin_object().key("kind").string(grammar::effect_name(kind));
        w.key("zone").string(zone_key(zone));
        // The array is written for every kind: empty for an effect without a colour, two elements
        // for BreathDual, one for the others that have a colour.
        w.key("colors").begin_array();
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                // BreathDual names its colours `first` and `second`, so the test for a `color`
                // member below would miss it.
                if constexpr (std::is_same_v<E, hid::effect::BreathDual>) {
                    color_value(w, e.first);
                    color_value(w, e.second);
                } else if constexpr (requires { e.color; }) {
                    color_value(w, e.color);
                }
            },
            effect);
        w.end_array();
        if (const auto* reactive = std::get_if<hid::effect::Reactive>(&effect)) {
            w.key("speed").number(hid::reactive_speed(reactive->speed));
        }
        if (const auto* wave = std::get_if<hid::effect::Wave>(&effect)) {
            w.key("direction").number(wave->direction);
        }
        w.end_object();
    });
}

std::string custom(std::span<const hid::Rgb> row) {
    return member("effect", [&](Writer& w) {
        w.begin_object().key("kind").string(grammar::effect_name(EffectKind::Custom));
        // A custom effect has no zone argument; the word is the same one that grammar's
        // fill_custom() puts in the command.
        w.key("zone").string("matrix");
        w.key("colors").begin_array();
        for (const hid::Rgb& c : row) color_value(w, c);
        w.end_array().end_object();
    });
}

std::string udev(std::string_view rule, const UdevState& state) {
    Writer w;
    w.begin_object().key("rule").string(rule).key("destination").string(state.destination);
    w.key("installed").boolean(state.installed).key("legacy").boolean(state.legacy);
    w.key("packaged").boolean(state.packaged);
    w.key("units_packaged").boolean(state.units_packaged).key("units").begin_array();
    // With no units the array is still there, empty.
    for (const PathState& u : state.units) {
        w.begin_object().key("path").string(u.path).key("present").boolean(u.present).end_object();
    }
    w.end_array().end_object();
    return std::move(w).finish();
}

}  // namespace orlix::documents
