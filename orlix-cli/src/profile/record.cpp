// --save: the setting a command has just set, recorded in the mouse's entry.

#include <variant>

#include "file.hpp"
#include "grammar.hpp"
#include "keys.hpp"
#include "match.hpp"
#include "writer.hpp"

namespace orlix::profile {

namespace {

toml::array colors_of(const hid::Effect& effect) {
    toml::array colors;
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, hid::effect::BreathDual>) {
                colors.push_back(hex(e.first));
                colors.push_back(hex(e.second));
            } else if constexpr (requires { e.color; }) {
                colors.push_back(hex(e.color));
            }
        },
        effect);
    return colors;
}

toml::table effect_table(const setting::Effect& set) {
    toml::table t;
    t.insert_or_assign("kind", std::string(grammar::effect_name(set.kind)));
    if (auto colors = colors_of(set.effect); !colors.empty()) {
        t.insert_or_assign("colors", std::move(colors));
    }
    if (const auto* reactive = std::get_if<hid::effect::Reactive>(&set.effect)) {
        t.insert_or_assign("speed", static_cast<std::int64_t>(reactive->speed));
    }
    if (const auto* wave = std::get_if<hid::effect::Wave>(&set.effect)) {
        t.insert_or_assign("direction", static_cast<std::int64_t>(wave->direction));
    }
    t.is_inline(true);
    return t;
}

/// The update that records what a command set.
Update recorded(const Setting& set) {
    return std::visit(
        [&](const auto& value) -> Update {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, setting::Poll>) {
                return update("poll", "", static_cast<std::int64_t>(value.hz));
            } else if constexpr (std::is_same_v<V, setting::Dpi>) {
                return update("dpi", "", static_cast<std::int64_t>(value.dpi));
            } else if constexpr (std::is_same_v<V, setting::Stages>) {
                return update("stages", "", stages_table(value.active, value.stages));
            } else if constexpr (std::is_same_v<V, setting::Idle>) {
                return update("idle", "", static_cast<std::int64_t>(value.seconds));
            } else if constexpr (std::is_same_v<V, setting::Threshold>) {
                return update("threshold", "", static_cast<std::int64_t>(value.percent));
            } else if constexpr (std::is_same_v<V, setting::Scroll>) {
                std::string key(SCROLL_KEYS[static_cast<std::size_t>(value.setting)]);
                if (value.setting == hid::ScrollSetting::Mode) {
                    return update("scroll", key,
                                  std::string(grammar::scroll_words(value.setting)[value.on]));
                }
                return update("scroll", key, value.on);
            } else if constexpr (std::is_same_v<V, setting::Brightness>) {
                return update("brightness", lower(set.zone),
                              static_cast<std::int64_t>(value.level));
            } else {
                static_assert(std::is_same_v<V, setting::Effect>);
                return update("effect", lower(set.zone), effect_table(value));
            }
        },
        set.value);
}

CommandResult record_change(const CommandContext& context, const hid::DeviceHandle& device,
                            const Setting& set) {
    auto where = locate(context.profile);
    if (!where) return std::move(where).error();
    auto profile = load(*where);
    if (!profile) return std::move(profile).error();
    const Profile& p = **profile;
    const Entry* entry = entry_for(p, device.spec(), serial_if_needed(p, device));
    return write(*where, p, entry, device.spec(), {recorded(set)});
}

}  // namespace

CommandResult record(const CommandContext& context, const hid::DeviceHandle& device,
                     const Setting& set) {
    auto recorded = record_change(context, device, set);
    if (!recorded) {
        return CommandError::wrap("the mouse took the setting, but the profile was not updated",
                                  std::move(recorded).error());
    }
    return {};
}

}  // namespace orlix::profile
