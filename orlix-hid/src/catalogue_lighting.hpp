#pragma once
// The lighting column of the catalogue: what each family of models can light, with which command
// set and transaction id. Only catalogue.cpp includes this; its rows name one constant each.
//
// Records keep spans into the zone lists below, so these must live as long as the program:
// namespace-scope constexpr arrays do, and cost nothing at start-up.

#include <array>

#include "orlix/hid/catalogue.hpp"

namespace orlix::hid::lights {

// Effect bits; bit n is the effect with code n.
constexpr EffectMask N = 1u << 0;   // none (off)
constexpr EffectMask S = 1u << 1;   // static
constexpr EffectMask SP = 1u << 2;  // spectrum
constexpr EffectMask BR = 1u << 3;  // breath, random colours
constexpr EffectMask B1 = 1u << 4;  // breath, one colour
constexpr EffectMask B2 = 1u << 5;  // breath, two colours
constexpr EffectMask R = 1u << 6;   // reactive
constexpr EffectMask W = 1u << 7;   // wave
constexpr EffectMask BL = 1u << 8;  // blinking
constexpr EffectMask ON = 1u << 9;  // on (single-colour LEDs)
constexpr EffectMask B = BR | B1 | B2;

using C = LightingCommands;

// A zone name always goes with the same LED id on the wire.
constexpr Zone LOGO{"Logo", 0x04, {}, std::nullopt};
constexpr Zone SCROLL{"Scroll", 0x01, {}, std::nullopt};
constexpr Zone LEFT{"Left", 0x11, {}, std::nullopt};
constexpr Zone RIGHT{"Right", 0x10, {}, std::nullopt};
constexpr Zone BACKLIGHT{"Backlight", 0x05, {}, std::nullopt};
constexpr Zone MATRIX{"Matrix", 0x00, {}, std::nullopt};

// The whole-mouse effects of the 0x0D set and the brightness of the whole-mouse-only models go
// to the backlight LED.
constexpr std::uint8_t BACKLIGHT_LED = 0x05;

constexpr EffectGroup fx(EffectMask effects, C commands, std::uint8_t txn,
                         std::optional<std::uint8_t> led = std::nullopt) {
    return {effects, commands, txn, led};
}

constexpr BrightnessSpec x_brightness(std::uint8_t txn) {
    return {BrightnessCommands::Extended, txn, txn, std::nullopt};
}
constexpr BrightnessSpec s_brightness(std::uint8_t txn,
                                      std::optional<std::uint8_t> led = std::nullopt) {
    return {BrightnessCommands::Standard, txn, txn, led};
}

constexpr Zone zone(Zone base, std::array<EffectGroup, MAX_EFFECT_GROUPS> groups,
                    std::optional<BrightnessSpec> brightness) {
    base.groups = groups;
    base.brightness = brightness;
    return base;
}

// Class 0x0F zones: effects and brightness on one transaction id.
constexpr Zone x(Zone base, EffectMask effects, std::uint8_t txn) {
    return zone(base, {fx(effects, C::Extended, txn)}, x_brightness(txn));
}

// Class 0x03 per-LED zones: effects on 0x3F, brightness (where there is one) on its own id.
constexpr Zone s(Zone base, EffectMask effects, std::optional<std::uint8_t> brightness_txn) {
    std::optional<BrightnessSpec> brightness;
    if (brightness_txn) brightness = s_brightness(*brightness_txn);
    return zone(base, {fx(effects, C::Standard, 0x3f)}, brightness);
}

constexpr std::nullopt_t NONE = std::nullopt;

constexpr FrameSpec x_frame(std::uint8_t txn) {
    return {FrameCommands::Extended, txn, txn, false};
}
constexpr FrameSpec x_frame_sized(std::uint8_t txn) {
    return {FrameCommands::Extended, txn, txn, true};
}

constexpr LightingSpec lit(std::span<const Zone> zones, std::uint8_t columns = 0,
                           std::optional<FrameSpec> frame = std::nullopt) {
    return {zones, columns, frame};
}

// ---- class 0x0F per LED -------------------------------------------------------------------

constexpr EffectMask CLASSIC = N | S | SP | R | B;  // every per-LED effect but wave
constexpr EffectMask CLASSIC_WAVE = CLASSIC | W;
constexpr EffectMask PLAIN_WAVE = N | S | SP | W;

constexpr std::array LOGO_3F{x(LOGO, CLASSIC, 0x3f)};
constexpr std::array LOGO_1F{x(LOGO, CLASSIC, 0x1f)};
constexpr std::array LOGO_SCROLL_3F{x(LOGO, CLASSIC, 0x3f), x(SCROLL, CLASSIC, 0x3f)};
constexpr std::array LOGO_SCROLL_1F{x(LOGO, CLASSIC, 0x1f), x(SCROLL, CLASSIC, 0x1f)};
constexpr std::array FOUR_WAVE_3F{x(LOGO, CLASSIC_WAVE, 0x3f), x(SCROLL, CLASSIC_WAVE, 0x3f),
                                  x(LEFT, CLASSIC_WAVE, 0x3f), x(RIGHT, CLASSIC_WAVE, 0x3f)};
constexpr std::array FOUR_WAVE_1F{x(LOGO, CLASSIC_WAVE, 0x1f), x(SCROLL, CLASSIC_WAVE, 0x1f),
                                  x(LEFT, CLASSIC_WAVE, 0x1f), x(RIGHT, CLASSIC_WAVE, 0x1f)};
// Wave on the side LEDs only.
constexpr std::array SIDES_WAVE_1F{x(LOGO, CLASSIC, 0x1f), x(SCROLL, CLASSIC, 0x1f),
                                   x(LEFT, CLASSIC_WAVE, 0x1f), x(RIGHT, CLASSIC_WAVE, 0x1f)};
constexpr std::array LOGO_SCROLL_RIGHT_WAVE_1F{
    x(LOGO, CLASSIC_WAVE, 0x1f), x(SCROLL, CLASSIC_WAVE, 0x1f), x(RIGHT, CLASSIC_WAVE, 0x1f)};
constexpr std::array SCROLL_LEFT_WAVE_1F{x(SCROLL, CLASSIC_WAVE, 0x1f),
                                         x(LEFT, CLASSIC_WAVE, 0x1f)};
constexpr std::array SCROLL_WAVE_1F{x(SCROLL, CLASSIC_WAVE, 0x1f)};
constexpr std::array LOGO_STATIC_BREATH{x(LOGO, N | S | B1, 0x3f)};
constexpr std::array LOGO_SCROLL_STATIC_BREATH{x(LOGO, N | S | B1, 0x3f),
                                               x(SCROLL, N | S | B1, 0x3f)};
constexpr std::array BASILISK_V3{x(LOGO, S | SP | W, 0x1f), x(SCROLL, S | SP | W, 0x1f),
                                 x(MATRIX, S | SP | W, 0x1f)};
constexpr std::array LOGO_SCROLL_MATRIX_WAVE{x(LOGO, PLAIN_WAVE, 0x1f), x(SCROLL, PLAIN_WAVE, 0x1f),
                                             x(MATRIX, PLAIN_WAVE, 0x1f)};
constexpr std::array SCROLL_MATRIX_WAVE{x(SCROLL, PLAIN_WAVE, 0x1f), x(MATRIX, PLAIN_WAVE, 0x1f)};
constexpr std::array MATRIX_WAVE{x(MATRIX, PLAIN_WAVE, 0x1f)};
// Breathing goes under another id than the rest of this model's lighting.
constexpr std::array COBRA{zone(
    LOGO, {fx(N | S | SP | R, C::Extended, 0x1f), fx(B, C::Extended, 0x3f)}, x_brightness(0x1f))};

// ---- static through a frame row ---------------------------------------------------------------

// The Trinity's brightness answers only under 0x3F, while its frame goes under 0x1F.
constexpr std::array TRINITY{zone(MATRIX, {fx(S, C::FrameStatic, 0x1f)}, x_brightness(0x3f))};
// Brightness is written under 0x3F and read under 0x1F.
constexpr std::array BASILISK_MOBILE{
    zone(MATRIX, {fx(N, C::Extended, 0x1f), fx(S, C::FrameStatic, 0x1f)},
         BrightnessSpec{BrightnessCommands::Extended, 0x3f, 0x1f, std::nullopt})};
// Whole-mouse effects of the Naga Pro family: three command sets on one zone. Its "none" is
// the class 0x0F request, under 0x1F like the rest of its lighting.
constexpr Zone NAGA_PRO_MATRIX = zone(MATRIX,
                                      {fx(SP | R | B, C::MouseExtended, 0x1f, BACKLIGHT_LED),
                                       fx(S, C::FrameStatic, 0x1f), fx(N, C::Extended, 0x1f)},
                                      x_brightness(0x1f));
constexpr std::array NAGA_PRO{x(LOGO, CLASSIC_WAVE, 0x1f), x(SCROLL, CLASSIC_WAVE, 0x1f),
                              NAGA_PRO_MATRIX};
constexpr std::array NAGA_V2_PRO{x(LOGO, CLASSIC_WAVE, 0x1f), NAGA_PRO_MATRIX};

// ---- class 0x03 per LED -------------------------------------------------------------------

constexpr std::array LOGO_ON{s(LOGO, N | ON, NONE)};
constexpr std::array SCROLL_ON{s(SCROLL, N | ON, NONE)};
constexpr std::array LOGO_SCROLL_ON{s(LOGO, N | ON, NONE), s(SCROLL, N | ON, NONE)};
constexpr std::array THREE_ON{s(LOGO, N | ON, NONE), s(SCROLL, N | ON, NONE),
                              s(BACKLIGHT, N | ON, NONE)};
constexpr std::array SCROLL_ON_BRIGHT{s(SCROLL, N | ON, 0xff)};
constexpr std::array SCROLL_STATIC_SPECTRUM{s(SCROLL, N | S | SP, 0xff)};
constexpr std::array LOGO_SCROLL_BLINK{s(LOGO, N | S | B1 | BL, NONE),
                                       s(SCROLL, N | S | B1 | BL, NONE)};
constexpr std::array LOGO_SCROLL_BLINK_BRIGHT{s(LOGO, N | S | B1 | BL, 0xff),
                                              s(SCROLL, N | S | B1 | BL, 0xff)};
constexpr std::array LOGO_SCROLL_SPECTRUM_BLINK{s(LOGO, N | S | SP | B1 | BL, 0xff),
                                                s(SCROLL, N | S | SP | B1 | BL, 0xff)};
constexpr std::array SCROLL_BACKLIGHT{s(SCROLL, N | S | SP | B1, 0xff),
                                      s(BACKLIGHT, N | S | SP | B1, 0xff)};
// "On" also selects the static effect on this model.
constexpr std::array DEATHADDER_2000{
    zone(LOGO, {fx(N | ON, C::StandardSteady, 0x3f)}, s_brightness(0xff)),
    zone(SCROLL, {fx(N | ON, C::StandardSteady, 0x3f)}, s_brightness(0xff))};

// ---- class 0x03 command 0x0D per LED --------------------------------------------------------

constexpr Zone m(Zone base, std::uint8_t brightness_txn) {
    return zone(base, {fx(N | S | SP | R | B, C::MouseExtended, 0x3f)},
                s_brightness(brightness_txn));
}
constexpr std::array NAGA_HEX_V2{m(LOGO, 0x3f), m(SCROLL, 0x3f), m(BACKLIGHT, 0x3f)};
constexpr std::array NAGA_CHROMA{m(LOGO, 0xff), m(SCROLL, 0xff), m(BACKLIGHT, 0xff)};

// ---- class 0x03 whole mouse -----------------------------------------------------------------

// Breathing goes under 0x3F, every other whole-mouse effect under 0xFF.
constexpr EffectGroup MATRIX_WAVE_FX = fx(N | S | SP | W | R, C::Matrix, 0xff);
constexpr EffectGroup MATRIX_BREATH_FX = fx(B, C::Matrix, 0x3f);
constexpr std::array MAMBA_2015{
    zone(MATRIX, {MATRIX_WAVE_FX, MATRIX_BREATH_FX}, s_brightness(0xff, BACKLIGHT_LED))};
constexpr std::array MAMBA_2015_DOCK{
    zone(MATRIX, {MATRIX_WAVE_FX, MATRIX_BREATH_FX},
         BrightnessSpec{BrightnessCommands::Dock, 0xff, 0xff, std::nullopt})};
constexpr std::array OROCHI_CHROMA{
    s(SCROLL, N | ON, 0xff),
    zone(MATRIX, {fx(N | S | SP | R, C::Matrix, 0xff), MATRIX_BREATH_FX}, std::nullopt)};

constexpr FrameSpec one_row_frame(std::uint8_t upload_txn, std::uint8_t show_txn) {
    return {FrameCommands::MatrixOneRow, upload_txn, show_txn, false};
}

// ---- what each row names --------------------------------------------------------------------

// Class 0x0F models; the number is the LEDs of the frame row where there is one.
constexpr LightingSpec LOGO_ONLY_3F = lit(LOGO_3F);
constexpr LightingSpec LOGO_FRAME_3F = lit(LOGO_3F, 1, x_frame(0x3f));
constexpr LightingSpec LOGO_FRAME_1F = lit(LOGO_1F, 1, x_frame(0x1f));
constexpr LightingSpec LOGO_SCROLL_FRAME2_3F = lit(LOGO_SCROLL_3F, 2, x_frame(0x3f));
constexpr LightingSpec LOGO_SCROLL_FRAME2_1F = lit(LOGO_SCROLL_1F, 2, x_frame(0x1f));
constexpr LightingSpec LOGO_SCROLL_FRAME16_3F = lit(LOGO_SCROLL_3F, 16, x_frame(0x3f));
constexpr LightingSpec LANCEHEAD = lit(FOUR_WAVE_3F, 16, x_frame(0x3f));
constexpr LightingSpec MAMBA_ELITE = lit(FOUR_WAVE_1F, 20, x_frame_sized(0x1f));
constexpr LightingSpec BASILISK_ULTIMATE = lit(SIDES_WAVE_1F, 14, x_frame(0x1f));
constexpr LightingSpec NAGA_LEFT_HANDED = lit(LOGO_SCROLL_RIGHT_WAVE_1F, 3, x_frame_sized(0x1f));
constexpr LightingSpec NAGA_X = lit(SCROLL_LEFT_WAVE_1F, 2, x_frame_sized(0x1f));
constexpr LightingSpec VIPER_8KHZ = lit(LOGO_1F);
constexpr LightingSpec DEATHADDER_ESSENTIAL = lit(LOGO_SCROLL_STATIC_BREATH);
constexpr LightingSpec DEATHADDER_ESSENTIAL_2021 = lit(LOGO_STATIC_BREATH);
constexpr LightingSpec BASILISK_V3_LIGHTS = lit(BASILISK_V3, 11, x_frame(0x1f));
constexpr LightingSpec BASILISK_V3_PRO = lit(LOGO_SCROLL_MATRIX_WAVE, 13, x_frame(0x1f));
// The wired 35K keeps the Pro's zones, but has the 11 LEDs of the Basilisk V3.
constexpr LightingSpec BASILISK_V3_35K = lit(LOGO_SCROLL_MATRIX_WAVE, 11, x_frame(0x1f));
constexpr LightingSpec COBRA_PRO = lit(LOGO_SCROLL_MATRIX_WAVE);
constexpr LightingSpec PHANTOM_GREEN = lit(SCROLL_MATRIX_WAVE, 12, x_frame(0x1f));
constexpr LightingSpec BASILISK_V3_X = lit(SCROLL_WAVE_1F);
constexpr LightingSpec PRO_CLICK_V2 = lit(MATRIX_WAVE);
constexpr LightingSpec COBRA_LIGHTS = lit(COBRA);
constexpr LightingSpec TRINITY_LIGHTS = lit(TRINITY, 3);
constexpr LightingSpec BASILISK_MOBILE_LIGHTS = lit(BASILISK_MOBILE, 2);
constexpr LightingSpec NAGA_PRO_LIGHTS = lit(NAGA_PRO, 3, x_frame_sized(0x1f));
constexpr LightingSpec NAGA_V2_PRO_LIGHTS = lit(NAGA_V2_PRO, 3, x_frame_sized(0x1f));

// Class 0x03 models.
constexpr LightingSpec ONE_LOGO_LED = lit(LOGO_ON);
constexpr LightingSpec ONE_SCROLL_LED = lit(SCROLL_ON);
constexpr LightingSpec LOGO_SCROLL_LEDS = lit(LOGO_SCROLL_ON);
constexpr LightingSpec THREE_LEDS = lit(THREE_ON);
constexpr LightingSpec OUROBOROS = lit(SCROLL_ON_BRIGHT);
constexpr LightingSpec SCROLL_COLOUR = lit(SCROLL_STATIC_SPECTRUM);
constexpr LightingSpec DEATHADDER_2013 = lit(LOGO_SCROLL_BLINK);
constexpr LightingSpec DEATHADDER_3500 = lit(LOGO_SCROLL_BLINK_BRIGHT);
constexpr LightingSpec DEATHADDER_CHROMA = lit(LOGO_SCROLL_SPECTRUM_BLINK);
constexpr LightingSpec NAGA_EPIC_CHROMA = lit(SCROLL_BACKLIGHT);
constexpr LightingSpec DEATHADDER_2000_LIGHTS = lit(DEATHADDER_2000);
constexpr LightingSpec NAGA_HEX_V2_LIGHTS =
    lit(NAGA_HEX_V2, 3, FrameSpec{FrameCommands::MatrixRow, 0x3f, 0x3f, false});
constexpr LightingSpec NAGA_CHROMA_LIGHTS = lit(NAGA_CHROMA, 3, x_frame(0x3f));
constexpr LightingSpec MAMBA_2015_WIRED = lit(MAMBA_2015, 15, one_row_frame(0x80, 0xff));
constexpr LightingSpec MAMBA_2015_WIRELESS = lit(MAMBA_2015_DOCK, 15, one_row_frame(0x80, 0x80));
constexpr LightingSpec MAMBA_TE = lit(MAMBA_2015, 16, one_row_frame(0xff, 0xff));
constexpr LightingSpec DIAMONDBACK = lit(MAMBA_2015, 21, one_row_frame(0xff, 0xff));
constexpr LightingSpec OROCHI_CHROMA_LIGHTS = lit(OROCHI_CHROMA);

}  // namespace orlix::hid::lights
