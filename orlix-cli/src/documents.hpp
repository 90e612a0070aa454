#pragma once
// The JSON documents that --json prints, one per run. Keys are snake_case and numbers are
// numbers; a read and a write of the same setting give the same shape, {"<command>": value},
// and `info` holds the same values under the same keys.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cli.hpp"
#include "info.hpp"
#include "orlix/hid/lighting.hpp"
#include "orlix/hid/scroll.hpp"
#include "orlix/hid/settings.hpp"
#include "orlix/hid/transport.hpp"
#include "udev_rule.hpp"

namespace orlix::documents {

std::string list(std::span<const hid::SupportedDevice> devices);
std::string info(std::string_view version, const InfoReport& report);
std::string dpi(hid::Dpi dpi);
std::string poll(std::uint16_t hz);
std::string brightness(std::string_view zone, std::uint8_t value);
std::string stages(std::uint8_t active, std::span<const hid::DpiStage> stages);
std::string battery(const hid::BatteryStatus& battery);
std::string threshold(std::uint8_t percent);
std::string idle(std::uint16_t seconds);
std::string scroll(const hid::ScrollSettings& scroll);
/// A write of one scroll setting: only that setting's member.
std::string scroll_setting(hid::ScrollSetting setting, bool on);
std::string effect(EffectKind kind, std::string_view zone, const hid::Effect& effect);
/// The custom effect with the colour of every LED, in order.
std::string custom(std::span<const hid::Rgb> row);
std::string udev(std::string_view rule, const UdevState& state);

}  // namespace orlix::documents
