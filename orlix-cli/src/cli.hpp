#pragma once
// The parsed command line: the global values and the one chosen subcommand with its values.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orlix/hid/scroll.hpp"

namespace orlix {

struct ListArgs {};
struct InfoArgs {};
struct DpiArgs {
    std::optional<std::uint16_t> dpi;
};
struct PollArgs {
    std::optional<std::uint16_t> hz;
};
struct BrightnessArgs {
    std::string zone;
    bool zone_typed = true;  ///< false: `zone` is the default name
    std::optional<std::uint8_t> value;
};

enum class EffectKind : std::uint8_t {
    None,
    Spectrum,
    BreathRandom,
    Static,
    BreathSingle,
    BreathDual,
    Reactive,
    Wave,
    Blink,
    On,
    Custom,  ///< per-LED colours of the frame row; no zone
};

/// The effect kind with its unparsed colour texts; unused texts stay empty.
struct EffectArgs {
    EffectKind kind = EffectKind::None;
    std::string zone;
    bool zone_typed = true;  ///< false: `zone` is the default name
    std::string color;   ///< `color`, or `color1` of breath-dual
    std::string color2;  ///< `color2` of breath-dual
    std::uint8_t speed = 2;
    std::uint8_t direction = 1;       ///< wave
    std::vector<std::string> colors;  ///< custom: one colour, or one per LED
};

struct StagesArgs {
    std::optional<std::uint8_t> active;
    std::vector<std::string> stages;
};
struct BatteryArgs {};
struct ThresholdArgs {
    std::optional<std::uint8_t> percent;
};
struct IdleArgs {
    std::optional<std::uint16_t> seconds;
};

/// Without a setting: read all three.
struct ScrollArgs {
    std::optional<hid::ScrollSetting> setting;
    bool on = false;  ///< the value to set: on, or free spin for the mode
};
struct SaveArgs {
    bool serial = false;  ///< --serial: the entry holds this mouse's serial number
};
struct ApplyArgs {
    std::optional<std::string> node;  ///< --node: only the mouse on this hidraw node
    bool watch = false;               ///< --watch: then follow the mouse's notifications
};

enum class UdevAction : std::uint8_t { Install, Uninstall, Show };
struct UdevArgs {
    UdevAction action = UdevAction::Show;
    bool yes = false;
};

using CliCommand = std::variant<ListArgs, InfoArgs, DpiArgs, PollArgs, BrightnessArgs, EffectArgs,
                                StagesArgs, BatteryArgs, ThresholdArgs, IdleArgs, ScrollArgs,
                                SaveArgs, ApplyArgs,
                                UdevArgs>;

struct Cli {
    std::uint8_t verbose = 0;
    bool json = false;                  ///< --json: one JSON document on standard output
    std::optional<std::string> device;  ///< raw --device text, checked after logging is set up
    std::optional<std::string> profile;  ///< --profile: the profile file instead of the default
    bool save = false;                   ///< --save: record the setting written in the profile
    CliCommand command;
};

}  // namespace orlix
