#pragma once
// What a setting command has set on the mouse: the setting, its zone and the value as it was
// sent. The command fills it in once the mouse has taken the setting; what follows is the
// dispatcher's business (with --save, the profile records it). It knows nothing of the profile.

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "cli.hpp"
#include "orlix/hid/lighting.hpp"
#include "orlix/hid/scroll.hpp"
#include "orlix/hid/settings.hpp"

namespace orlix {

/// The values of each setting, as sent.
namespace setting {
struct Poll {
    std::uint16_t hz;
};
struct Dpi {
    std::uint16_t dpi;  ///< both axes
};
struct Stages {
    std::uint8_t active;
    std::vector<hid::DpiStage> stages;
};
struct Idle {
    std::uint16_t seconds;
};
struct Threshold {
    std::uint8_t percent;
};
struct Scroll {
    hid::ScrollSetting setting;
    bool on;
};
struct Brightness {
    std::uint8_t level;
};
struct Effect {
    EffectKind kind;
    hid::Effect effect;
};
}  // namespace setting

struct Setting {
    std::variant<setting::Poll, setting::Dpi, setting::Stages, setting::Idle, setting::Threshold, setting::Scroll,
                 setting::Brightness, setting::Effect>
        value;
    std::string_view zone = {};  ///< the lighting zone, as the catalogue names it; else empty
};

/// Whether `command` is a setting command given a value to set, one that reports a Setting
/// when the mouse has taken it.
bool sets_a_value(const CliCommand& command);

}  // namespace orlix
