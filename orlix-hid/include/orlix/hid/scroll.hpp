#pragma once
// The settings of a motorised scroll wheel: its mode (tactile steps or free spin), scroll
// acceleration, and smart reel (free spin switched on by the mouse when the wheel turns fast).
// Each setting is one request of its own. Like the other settings, every builder and operation
// checks the model's scroll group first and sends nothing without it (CommandNotSupported).

#include <cstdint>

#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/report.hpp"
#include "orlix/hid/result.hpp"
#include "orlix/hid/transport.hpp"

namespace orlix::hid {

enum class ScrollMode : std::uint8_t {
    Tactile,   ///< the wheel turns in steps
    FreeSpin,  ///< the wheel turns freely
};

/// The three settings, each read or written on its own.
enum class ScrollSetting : std::uint8_t { Mode, Acceleration, SmartReel };

struct ScrollSettings {
    ScrollMode mode = ScrollMode::Tactile;
    bool acceleration = false;
    bool smart_reel = false;
    friend bool operator==(const ScrollSettings&, const ScrollSettings&) = default;
};

// Requests and answers, without a device.

Result<Report> get_scroll_request(const DeviceSpec& spec, ScrollSetting setting);
/// `on` switches acceleration or smart reel on; for the mode it selects free spin.
Result<Report> set_scroll_request(const DeviceSpec& spec, ScrollSetting setting, bool on);
/// The mode from its read's answer; InvalidArgument "device returned unknown scroll mode" for
/// a value other than tactile (0) or free spin (1).
Result<ScrollMode> read_scroll_mode(const Report& answer);
/// Acceleration or smart reel from its read's answer: any value but 0 is on.
bool read_scroll_switch(const Report& answer);

// Operations on a mouse.

/// Mode, acceleration and smart reel: three exchanges, in that order; the first failure ends
/// the read and the later requests are not sent.
Result<ScrollSettings> get_scroll(const DeviceHandle& handle);
Status set_scroll_mode(const DeviceHandle& handle, ScrollMode mode);
Status set_scroll_acceleration(const DeviceHandle& handle, bool on);
Status set_smart_reel(const DeviceHandle& handle, bool on);

}  // namespace orlix::hid
