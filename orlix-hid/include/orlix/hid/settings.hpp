#pragma once
// Reading and writing a mouse's settings: DPI and DPI stages, polling rate, idle timeout,
// battery, and the firmware and serial-number reads. Each operation checks the model's
// capability group first and sends nothing when the group is absent (CommandNotSupported).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "orlix/hid/result.hpp"
#include "orlix/hid/transport.hpp"

namespace orlix::hid {

/// A resolution for both axes.
struct Dpi {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    friend bool operator==(const Dpi&, const Dpi&) = default;
};

/// One stage of the DPI button's cycle: an X and a Y resolution.
using DpiStage = Dpi;

/// Most stages an answer can carry: 11 records of 7 bytes after the 3-byte head.
inline constexpr std::size_t MAX_STAGES_READ = 11;
/// Most stages a write carries: its frame has room for 5 records.
inline constexpr std::size_t MAX_STAGES_WRITTEN = 5;

/// The stage list as the mouse reports it. Fixed capacity, no heap.
struct DpiStages {
    std::uint8_t active = 0;  ///< 1-based: one of the stages
    std::uint8_t count = 0;   ///< stages held in `items`: 1 to the model's max_stages
    std::array<DpiStage, MAX_STAGES_READ> items{};

    /// The stages in the mouse's order.
    std::span<const DpiStage> stages() const { return {items.data(), count}; }
};

/// Battery state, both values in percent (0..100).
struct BatteryStatus {
    bool charging = false;
    std::uint8_t level = 0;
    std::uint8_t threshold = 0;
    friend bool operator==(const BatteryStatus&, const BatteryStatus&) = default;
};

struct FirmwareVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    friend bool operator==(const FirmwareVersion&, const FirmwareVersion&) = default;
};

/// Current DPI. Needs the dpi group. InvalidArgument when the mouse answers with a value
/// outside the model's limits.
Result<Dpi> get_dpi(const DeviceHandle& handle);
/// Sets both axes to `dpi`. InvalidArgument when outside the model's min..max; nothing sent then.
Status set_dpi(const DeviceHandle& handle, std::uint16_t dpi);
/// The stored stage list and the active stage. Needs the dpi group. InvalidArgument when the
/// answer holds a count, active number or stage the model cannot have.
Result<DpiStages> get_dpi_stages(const DeviceHandle& handle);
/// Writes the stage list with `active` (1-based) selected. Refused before sending when the
/// count, the active number or any stage value is out of range.
Status set_dpi_stages(const DeviceHandle& handle, std::uint8_t active,
                      std::span<const DpiStage> stages);

/// Polling rate in Hz. InvalidArgument when the mouse answers with an unknown rate code.
Result<std::uint16_t> get_polling_rate(const DeviceHandle& handle);
/// Sets the polling rate; `hz` must be one of the model's rates. A HyperPolling write is two
/// exchanges; when the first fails, the second is not sent.
Status set_polling_rate(const DeviceHandle& handle, std::uint16_t hz);

/// Idle timeout in seconds, as the mouse reports it (not range-checked).
Result<std::uint16_t> get_idle_timeout(const DeviceHandle& handle);
/// Sets the idle timeout; `seconds` must lie within the model's limits.
Status set_idle_timeout(const DeviceHandle& handle, std::uint16_t seconds);

/// Level, charging state and low-battery threshold: three exchanges, in that order (two on a
/// model on AA cells, which never charges); the first failure ends the read and the later
/// requests are not sent.
Result<BatteryStatus> get_battery(const DeviceHandle& handle);
/// The low-battery threshold in percent alone: one exchange. Needs the battery group.
Result<std::uint8_t> get_low_battery_threshold(const DeviceHandle& handle);
/// Sets the low-battery threshold and returns the percent sent (threshold_sent). `percent`
/// above 100 is refused; a value the mouse cannot hold is forced into its range (5..25 %)
/// rather than refused.
Result<std::uint8_t> set_low_battery_threshold(const DeviceHandle& handle, std::uint8_t percent);

/// Firmware version. CommandNotSupported, nothing sent, on a model without the read.
Result<FirmwareVersion> get_firmware(const DeviceHandle& handle);
/// Serial number text, invalid UTF-8 replaced by U+FFFD. CommandNotSupported, nothing sent, on
/// a model without the read.
Result<std::string> get_serial(const DeviceHandle& handle);

}  // namespace orlix::hid
