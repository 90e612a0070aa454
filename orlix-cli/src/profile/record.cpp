// --save: the setting a command has just written, recorded in the mouse's entry.

#include <variant>
#include <vector>

#include "file.hpp"
#include "grammar.hpp"
#include "keys.hpp"
#include "lighting.hpp"
#include "match.hpp"
#include "values.hpp"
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

/// The update that records what `command` wrote; nothing for a command that wrote nothing.
std::optional<Update> recorded(const CliCommand& command, std::string_view zone) {
    return std::visit(
        [&](const auto& args) -> std::optional<Update> {
            using A = std::decay_t<decltype(args)>;
            if constexpr (std::is_same_v<A, DpiArgs>) {
                if (args.dpi) return update("dpi", "", static_cast<std::int64_t>(*args.dpi));
            } else if constexpr (std::is_same_v<A, PollArgs>) {
                if (args.hz) return update("poll", "", static_cast<std::int64_t>(*args.hz));
            } else if constexpr (std::is_same_v<A, IdleArgs>) {
                if (args.seconds) {
                    return update("idle", "", static_cast<std::int64_t>(*args.seconds));
                }
            } else if constexpr (std::is_same_v<A, ThresholdArgs>) {
                if (args.percent) {
                    return update("threshold", "", static_cast<std::int64_t>(*args.percent));
                }
            } else if constexpr (std::is_same_v<A, StagesArgs>) {
                if (args.active) {
                    std::vector<hid::DpiStage> stages;
                    for (const auto& text : args.stages) {
                        if (auto s = parse_stage(text)) stages.push_back(*s);
                    }
                    return update("stages", "", stages_table(*args.active, stages));
                }
            } else if constexpr (std::is_same_v<A, BrightnessArgs>) {
                if (args.value) {
                    return update("brightness", lower(zone),
                                  static_cast<std::int64_t>(*args.value));
                }
            } else if constexpr (std::is_same_v<A, ScrollArgs>) {
                if (args.setting) {
                    const auto k = static_cast<std::size_t>(*args.setting);
                    std::string key(SCROLL_KEYS[k]);
                    if (*args.setting == hid::ScrollSetting::Mode) {
                        return update("scroll", key,
                                      std::string(grammar::scroll_words(*args.setting)[args.on]));
                    }
                    return update("scroll", key, args.on);
                }
            } else if constexpr (std::is_same_v<A, EffectArgs>) {
                auto effect = build_effect(args);
                if (!effect) return std::nullopt;
                toml::table t;
                t.insert_or_assign("kind", std::string(grammar::effect_name(args.kind)));
                if (auto colors = colors_of(*effect); !colors.empty()) {
                    t.insert_or_assign("colors", std::move(colors));
                }
                if (args.kind == EffectKind::Reactive) {
                    t.insert_or_assign("speed", static_cast<std::int64_t>(args.speed));
                }
                if (args.kind == EffectKind::Wave) {
                    t.insert_or_assign("direction", static_cast<std::int64_t>(args.direction));
                }
                t.is_inline(true);
                return update("effect", lower(zone), std::move(t));
            }
            return std::nullopt;
        },
        command);
}

}  // namespace

bool recordable(const CliCommand& command) {
    return std::visit(
        [](const auto& args) {
            using A = std::decay_t<decltype(args)>;
            if constexpr (std::is_same_v<A, DpiArgs>) return args.dpi.has_value();
            if constexpr (std::is_same_v<A, PollArgs>) return args.hz.has_value();
            if constexpr (std::is_same_v<A, IdleArgs>) return args.seconds.has_value();
            if constexpr (std::is_same_v<A, ThresholdArgs>) return args.percent.has_value();
            if constexpr (std::is_same_v<A, StagesArgs>) return args.active.has_value();
            if constexpr (std::is_same_v<A, BrightnessArgs>) return args.value.has_value();
            if constexpr (std::is_same_v<A, ScrollArgs>) return args.setting.has_value();
            if constexpr (std::is_same_v<A, EffectArgs>) return args.kind != EffectKind::Custom;
            return false;
        },
        command);
}

namespace {

CommandResult record_change(const CommandContext& context, const hid::DeviceHandle& device,
                            const CliCommand& command, std::string_view zone) {
    auto change = recorded(command, zone);
    if (!change) return {};
    auto where = locate(context.profile);
    if (!where) return std::move(where).error();
    auto profile = load(*where);
    if (!profile) return std::move(profile).error();
    const Profile& p = **profile;
    const Entry* entry = entry_for(p, device.spec(), serial_if_needed(p, device));
    return write(*where, p, entry, device.spec(), {std::move(*change)});
}

}  // namespace

CommandResult record(const CommandContext& context, const hid::DeviceHandle& device,
                     const CliCommand& command, std::string_view zone) {
    if (!context.save) return {};
    auto recorded = record_change(context, device, command, zone);
    if (!recorded) {
        return CommandError::wrap("the mouse took the setting, but the profile was not updated",
                                  std::move(recorded).error());
    }
    return {};
}

}  // namespace orlix::profile
