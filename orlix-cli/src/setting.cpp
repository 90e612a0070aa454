/*
 * Decides from the parsed arguments alone, without opening a device, whether a command sets a
 * value.
 */
#include "setting.hpp"

namespace orlix {

bool sets_a_value(const CliCommand& command) {
    return std::visit(
        [](const auto& args) {
            using A = std::decay_t<decltype(args)>;
            // `if constexpr` is needed because each argument type has only its own fields.
            if constexpr (std::is_same_v<A, DpiArgs>) return args.dpi.has_value();
            if constexpr (std::is_same_v<A, PollArgs>) return args.hz.has_value();
            if constexpr (std::is_same_v<A, IdleArgs>) return args.seconds.has_value();
            if constexpr (std::is_same_v<A, ThresholdArgs>) return args.percent.has_value();
            if constexpr (std::is_same_v<A, StagesArgs>) return args.active.has_value();
            if constexpr (std::is_same_v<A, BrightnessArgs>) return args.value.has_value();
            if constexpr (std::is_same_v<A, ScrollArgs>) return args.setting.has_value();
            // An effect command has no form that only reads; just the custom kind is excluded.
            if constexpr (std::is_same_v<A, EffectArgs>) return args.kind != EffectKind::Custom;
            // Other commands end here, so a new setting command needs its own line above.
            return false;
        },
        command);
}

}  // namespace orlix
