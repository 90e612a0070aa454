#pragma once
// The built-in table of supported Razer mouse models. Constant data: nobody copies or frees it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orlix::hid {

struct DpiSpec {
    std::uint16_t min;
    std::uint16_t max;
    std::uint8_t max_stages;
    std::uint8_t txn;
};

struct IdleSpec {
    std::uint16_t min_seconds;
    std::uint16_t max_seconds;
    std::uint8_t txn;
};

/// The command set a model's polling rate is read and written with.
enum class PollingCommands : std::uint8_t {
    Standard,      ///< one-byte rate codes, one write; up to 1000 Hz
    HyperPolling,  ///< its own codes up to 8000 Hz; a write is two requests
};

struct PollingSpec {
    std::span<const std::uint16_t> rates;
    std::uint8_t txn;
    PollingCommands commands = PollingCommands::Standard;
    /// Transaction id of the second request of a HyperPolling write (the first carries `txn`).
    std::uint8_t second_txn = 0;
};

/// The command set a model's scroll wheel settings are read and written with.
enum class ScrollCommands : std::uint8_t {
    Motor,  ///< a motorised wheel: mode, acceleration and smart reel, one request each
};

struct ScrollSpec {
    std::uint8_t txn;
    ScrollCommands commands = ScrollCommands::Motor;
};

struct Zone {
    std::string_view name;
    std::uint8_t led_id;
};

struct LightingSpec {
    std::span<const Zone> zones;
    std::span<const std::uint8_t> effects;
    std::uint8_t txn;
};

struct BatterySpec {
    std::uint8_t txn;
    bool charging_read = true;  ///< false: runs on AA cells, never charges, has no charging read
};

struct DeviceSpec {
    std::string_view name;
    std::uint16_t vid;
    std::uint16_t pid;
    std::int32_t interface;  ///< negative: any interface number
    std::optional<DpiSpec> dpi;
    std::optional<IdleSpec> idle;
    std::optional<PollingSpec> polling;
    std::optional<LightingSpec> lighting;
    std::optional<BatterySpec> battery;
    std::optional<std::uint8_t> firmware_txn;  ///< absent: the model has no firmware read
    std::optional<std::uint8_t> serial_txn;    ///< absent: the model has no serial read
    /// How long after a request the model's answer is ready to be read.
    std::chrono::microseconds response_delay{800};
    std::optional<ScrollSpec> scroll = {};
};

inline constexpr std::uint16_t RAZER_VID = 0x1532;

/// Every supported model, in catalogue order (the order in which models are tried).
std::span<const DeviceSpec> catalogue();

/// The first record in catalogue order with exactly this vendor and product id, or nullptr.
const DeviceSpec* find_spec(std::uint16_t vid, std::uint16_t pid);

}  // namespace orlix::hid
