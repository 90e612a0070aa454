#pragma once
// Zone brightness and lighting effects.

#include <cstdint>
#include <variant>

#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/result.hpp"
#include "orlix/hid/transport.hpp"

namespace orlix::hid {

/// A colour; the components travel to the mouse unchanged, red first.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// The payloads of the seven lighting effects.
namespace effect {
struct None {
    friend bool operator==(const None&, const None&) = default;
};
struct Static {
    Rgb color;
    friend bool operator==(const Static&, const Static&) = default;
};
struct Spectrum {
    friend bool operator==(const Spectrum&, const Spectrum&) = default;
};
struct BreathRandom {
    friend bool operator==(const BreathRandom&, const BreathRandom&) = default;
};
struct BreathSingle {
    Rgb color;
    friend bool operator==(const BreathSingle&, const BreathSingle&) = default;
};
struct BreathDual {
    Rgb first;
    Rgb second;
    friend bool operator==(const BreathDual&, const BreathDual&) = default;
};
struct Reactive {
    std::uint8_t speed = 0;  ///< any value; sent clamped to 1..4
    Rgb color;
    friend bool operator==(const Reactive&, const Reactive&) = default;
};
}  // namespace effect

/// One lighting effect. The alternatives are in code order, so the index of the held
/// alternative is the effect code that the catalogue's effect lists store:
/// 0 none, 1 static, 2 spectrum, 3 breath-random, 4 breath-single, 5 breath-dual, 6 reactive.
using Effect = std::variant<effect::None, effect::Static, effect::Spectrum, effect::BreathRandom,
                            effect::BreathSingle, effect::BreathDual, effect::Reactive>;

/// The one-byte code of `effect`.
constexpr std::uint8_t effect_code(const Effect& effect) {
    return static_cast<std::uint8_t>(effect.index());
}

/// Sets the brightness of the zone with this LED id. CommandNotSupported without lighting.
Status set_brightness(const DeviceHandle& handle, std::uint8_t led_id, std::uint8_t brightness);
/// Brightness of the zone with this LED id. CommandNotSupported without lighting.
Result<std::uint8_t> get_brightness(const DeviceHandle& handle, std::uint8_t led_id);

/// Puts `effect` on `zone` (only its LED id is used). CommandNotSupported, with nothing sent,
/// when the model has no lighting or its effect list lacks the effect. Static on the Naga
/// Trinity takes two exchanges; a failure of the first ends the operation.
Status set_effect(const DeviceHandle& handle, const Zone& zone, const Effect& effect);

}  // namespace orlix::hid
