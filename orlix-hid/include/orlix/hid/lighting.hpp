#pragma once
// Zone brightness, lighting effects and per-LED colours.

#include <cstddef>
#include <cstdint>
#include <span>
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

/// The payloads of the lighting effects.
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
struct Wave {
    std::uint8_t direction = 1;  ///< 1 or 2: the two opposite directions along the mouse
    friend bool operator==(const Wave&, const Wave&) = default;
};
struct Blink {
    Rgb color;
    friend bool operator==(const Blink&, const Blink&) = default;
};
/// Lights a single-colour LED; `None` puts it out.
struct On {
    friend bool operator==(const On&, const On&) = default;
};
}  // namespace effect

/// One lighting effect. The alternatives are in code order, so the index of the held
/// alternative is the effect code that the catalogue's effect lists store:
/// 0 none, 1 static, 2 spectrum, 3 breath-random, 4 breath-single, 5 breath-dual, 6 reactive,
/// 7 wave, 8 blink, 9 on. Bit `code` of a zone's EffectMask offers the effect.
using Effect = std::variant<effect::None, effect::Static, effect::Spectrum, effect::BreathRandom,
                            effect::BreathSingle, effect::BreathDual, effect::Reactive,
                            effect::Wave, effect::Blink, effect::On>;

/// The one-byte code of `effect`.
constexpr std::uint8_t effect_code(const Effect& effect) {
    return static_cast<std::uint8_t>(effect.index());
}

/// What a class 0x03 LED reports about itself.
struct LedStatus {
    bool on = false;
    Rgb color;
    std::uint8_t effect = 0;  ///< 0 static, 1 blinking, 2 breathing, 4 spectrum
    friend bool operator==(const LedStatus&, const LedStatus&) = default;
};

/// The most LEDs a custom frame row holds.
inline constexpr std::size_t MAX_FRAME_COLUMNS = 25;

/// Sets the brightness of `zone`, one of the model's zones. CommandNotSupported, with nothing
/// sent, when the zone has no brightness.
Status set_brightness(const DeviceHandle& handle, const Zone& zone, std::uint8_t brightness);
/// Brightness of `zone`. CommandNotSupported, with nothing sent, when the zone has none.
Result<std::uint8_t> get_brightness(const DeviceHandle& handle, const Zone& zone);

/// Puts `effect` on `zone`, one of the model's zones. CommandNotSupported, with nothing sent,
/// when no effect group of the zone offers the effect. Some command sets take several
/// exchanges; the first failure ends the operation.
Status set_effect(const DeviceHandle& handle, const Zone& zone, const Effect& effect);

/// State, colour and effect of a zone lit through the class 0x03 per-LED set, in three
/// exchanges; the first failure ends the read. CommandNotSupported, with nothing sent, for
/// zones of other sets.
Result<LedStatus> get_led_status(const DeviceHandle& handle, const Zone& zone);

/// Colours the model's frame row LED by LED (`colors` holds one colour per LED, in order) and
/// shows it. CommandNotSupported, with nothing sent, without a frame; InvalidArgument when the
/// count differs from the model's LEDs.
Status set_custom_frame(const DeviceHandle& handle, std::span<const Rgb> colors);

}  // namespace orlix::hid
