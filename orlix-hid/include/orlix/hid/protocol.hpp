#pragma once
// The bytes of every setting, without a device: request builders and answer readers.
//
// Each device operation is a builder (model checks, then the request), `transact`, and a reader
// of the answer. Builders and readers are pure and allocate nothing (except the serial text), so
// the protocol can be tested and fuzzed without a mouse. A builder checks the model's capability
// group before its values, and fails without producing a request. A read that names a target
// (the storage byte, an LED id) declares how many argument bytes its answer repeats
// (`Report::echoing`), so that an answer for another target is never taken for its value. A
// reader refuses values the model cannot hold (InvalidArgument "device returned ...") rather
// than pass them on as facts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/lighting.hpp"
#include "orlix/hid/report.hpp"
#include "orlix/hid/result.hpp"
#include "orlix/hid/settings.hpp"

namespace orlix::hid {

/// The requests of a setting, to be sent in order, stopping at the first failure.
struct RequestList {
    std::array<Report, 3> items{};
    std::size_t count = 0;

    const Report* begin() const { return items.data(); }
    const Report* end() const { return items.data() + count; }
    void push(const Report& r) { items[count++] = r; }
};

// DPI and DPI stages (dpi group).

/// Its answer repeats the storage byte.
Result<Report> get_dpi_request(const DeviceSpec& spec);
/// InvalidArgument "DPI out of range for this device" outside the model's min..max.
Result<Report> set_dpi_request(const DeviceSpec& spec, std::uint16_t dpi);
/// The same with X and Y apart; both axes are checked.
Result<Report> set_dpi_request(const DeviceSpec& spec, Dpi dpi);
/// X and Y from argument bytes 1..4, big-endian; "device returned a DPI out of range" when
/// either lies outside the model's min..max.
Result<Dpi> read_dpi(const DpiSpec& spec, const Report& answer);

/// Its answer repeats the storage byte. Both stage builders give CommandNotSupported on a model
/// without stage commands (max_stages 0).
Result<Report> get_dpi_stages_request(const DeviceSpec& spec);
/// Checks, in order: the count (1..max_stages), the active number (1..count), every stage value
/// (min..max). The first failure is the result.
Result<Report> set_dpi_stages_request(const DeviceSpec& spec, std::uint8_t active,
                                      std::span<const DpiStage> stages);
/// Active number and stages. Refused, in this order: a count of 0, above the model's
/// max_stages or above what the answer holds ("device returned a stage count out of range"),
/// an active number outside 1..count ("... an active stage out of range"), a stage value
/// outside the model's min..max ("... a stage DPI out of range").
Result<DpiStages> read_dpi_stages(const DpiSpec& spec, const Report& answer);

// Polling rate (polling group). The group's command set decides the bytes.

Result<Report> get_polling_rate_request(const DeviceSpec& spec);
/// InvalidArgument "polling rate not supported by this device" unless `hz` is one of the rates.
/// One request, or two for the HyperPolling commands.
Result<RequestList> set_polling_rate_requests(const DeviceSpec& spec, std::uint16_t hz);
/// Rate in Hz from the answer to the read of `commands`; InvalidArgument "device returned
/// unknown polling rate code" for a code the set does not have.
Result<std::uint16_t> read_polling_rate(PollingCommands commands, const Report& answer);

// Idle timeout (idle group).

Result<Report> get_idle_timeout_request(const DeviceSpec& spec);
/// InvalidArgument "idle seconds out of range" outside the model's limits.
Result<Report> set_idle_timeout_request(const DeviceSpec& spec, std::uint16_t seconds);
std::uint16_t read_idle_timeout(const Report& answer);

// Battery (battery group).

/// Device battery byte (255 = full) to percent, rounded to nearest.
std::uint8_t scale_to_percent(std::uint8_t device_value);
/// Threshold percent (0..100) to the device byte, forced into the range the mouse holds, 12..63.
std::uint8_t threshold_to_device(std::uint8_t percent);
/// The percent the mouse is given for `percent`: its device byte as a read shows it, 5..25.
/// Equal to `percent` inside that range; the nearest end of it outside.
std::uint8_t threshold_sent(std::uint8_t percent);

/// The battery reads, to be sent in this order: level, charging state, threshold. A model on
/// AA cells has no charging read.
struct BatteryRequests {
    Report level;
    std::optional<Report> charging;
    Report threshold;
};
Result<BatteryRequests> get_battery_requests(const DeviceSpec& spec);
/// Combines the answers of the reads; no charging answer (nullptr) means not charging.
BatteryStatus read_battery(const Report& level, const Report* charging, const Report& threshold);
/// The threshold in percent from the answer to the battery's threshold read.
std::uint8_t read_low_battery_threshold(const Report& answer);
/// InvalidArgument "threshold percent must be 0..=100" above 100.
Result<Report> set_low_battery_threshold_request(const DeviceSpec& spec, std::uint8_t percent);

// Identity, with the model's own transaction ids. A few old models lack one of the reads.

Result<Report> get_firmware_request(const DeviceSpec& spec);
FirmwareVersion read_firmware(const Report& answer);
Result<Report> get_serial_request(const DeviceSpec& spec);
/// Argument bytes 0..21 up to the first 0x00, as UTF-8 (decode_utf8).
std::string read_serial(const Report& answer);
/// Bytes from a device as UTF-8 text: well-formed sequences as they are, each maximal invalid
/// subpart as one U+FFFD. Needs no locale.
std::string decode_utf8(std::span<const std::uint8_t> bytes);
/// Length of the well-formed UTF-8 sequence at the start of `s` (not empty), or of its maximal
/// subpart (the longest prefix that could still begin a well-formed sequence, at least one byte)
/// when it is ill-formed; `valid` tells which.
std::size_t utf8_sequence(std::span<const std::uint8_t> s, bool& valid);

// Lighting (lighting group). Zones are the model's own; each carries the command sets and
// transaction ids of its effects and brightness.

/// CommandNotSupported when the zone has no brightness.
Result<Report> set_brightness_request(const DeviceSpec& spec, const Zone& zone,
                                      std::uint8_t brightness);
/// On a per-LED set its answer repeats the storage byte and the LED id.
Result<Report> get_brightness_request(const DeviceSpec& spec, const Zone& zone);
/// The value from the answer to the brightness read of `commands`.
std::uint8_t read_brightness(BrightnessCommands commands, const Report& answer);

/// The reads of one class 0x03 LED, to be sent in this order: state, colour, effect.
struct LedStatusRequests {
    Report state;
    Report color;
    Report effect;
};
/// CommandNotSupported unless the zone's effects go through a class 0x03 per-LED set.
Result<LedStatusRequests> get_led_status_requests(const DeviceSpec& spec, const Zone& zone);
LedStatus read_led_status(const Report& state, const Report& color, const Report& effect);

/// The speed byte sent for a reactive effect: `speed` clamped to 1..4.
std::uint8_t reactive_speed(std::uint8_t speed);

/// CommandNotSupported when no effect group of the zone offers the effect.
Result<RequestList> set_effect_requests(const DeviceSpec& spec, const Zone& zone,
                                        const Effect& effect);

/// The frame row upload, then the request that shows it. CommandNotSupported without a frame;
/// InvalidArgument "colour count does not match the LEDs" unless `colors` holds one colour (for
/// every LED) or exactly one per LED.
Result<RequestList> custom_frame_requests(const DeviceSpec& spec, std::span<const Rgb> colors);

}  // namespace orlix::hid
