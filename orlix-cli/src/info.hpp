#pragma once
// What `info` found out about a mouse: the same record feeds the text report and the JSON
// document, so both keep and drop the same settings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/scroll.hpp"
#include "orlix/hid/settings.hpp"

namespace orlix {

/// The brightness of one lighting zone.
struct ZoneLevel {
    std::string_view zone;  ///< the catalogue's name, e.g. "Logo"
    std::uint8_t value = 0;
};

/// Each setting is absent when the model lacks it or, for the best-effort ones, its read failed.
/// When an essential read fails the later fields stay empty as well.
struct InfoReport {
    const hid::DeviceSpec* model = nullptr;
    std::optional<hid::FirmwareVersion> firmware;
    std::optional<std::string> serial;
    std::optional<hid::Dpi> dpi;
    std::optional<std::uint16_t> poll;
    std::optional<hid::ScrollSettings> scroll;
    std::vector<ZoneLevel> brightness;
    std::optional<hid::DpiStages> stages;
    std::optional<hid::BatteryStatus> battery;
    std::optional<std::uint16_t> idle;
};

}  // namespace orlix
