#pragma once
// The built-in table of supported Razer mouse models. Constant data: nobody copies or frees it.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orlix::hid {

struct DpiSpec {
    std::uint16_t min;
    std::uint16_t max;
    std::uint8_t max_stages;  ///< 0: the model has no DPI stage commands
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

/// The command set that carries a group of lighting effects to the mouse.
enum class LightingCommands : std::uint8_t {
    Extended,        ///< class 0x0F per LED: one effect request
    FrameStatic,     ///< class 0x0F: a static colour as the custom-frame effect plus one frame row
    Standard,        ///< class 0x03 per LED: state, colour and effect, one request each
    StandardSteady,  ///< Standard, but "on" also selects the static effect
    Matrix,          ///< class 0x03 command 0x0A: whole-mouse effects, no LED id
    MouseExtended,   ///< class 0x03 command 0x0D per LED
};

/// The command set of a zone's brightness.
enum class BrightnessCommands : std::uint8_t {
    Extended,  ///< class 0x0F, commands 0x04 / 0x84
    Standard,  ///< class 0x03, commands 0x03 / 0x83
    Dock,      ///< class 0x07, commands 0x02 / 0x82: the charging dock's, no LED id
};

/// Bit `code` stands for the effect with that code (see `Effect`).
using EffectMask = std::uint16_t;

/// Effects that one command set carries with one transaction id.
struct EffectGroup {
    EffectMask effects;
    LightingCommands commands;
    std::uint8_t txn;
    std::optional<std::uint8_t> led;  ///< absent: the zone's own LED id
};

struct BrightnessSpec {
    BrightnessCommands commands;
    std::uint8_t txn;       ///< of the write
    std::uint8_t read_txn;  ///< of the read; a few models read with another id than they write
    std::optional<std::uint8_t> led;  ///< absent: the zone's own LED id
};

/// At most this many command sets share one zone.
inline constexpr std::size_t MAX_EFFECT_GROUPS = 3;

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
    std::array<EffectGroup, MAX_EFFECT_GROUPS> groups{};  ///< unused ones have no effects
    std::optional<BrightnessSpec> brightness;             ///< absent: the zone has none
};

/// The command set of the custom frame (per-LED colours).
enum class FrameCommands : std::uint8_t {
    Extended,      ///< class 0x0F command 0x03 row, shown by the class 0x0F custom effect
    MatrixRow,     ///< class 0x03 command 0x0B row, shown by the class 0x03 custom effect
    MatrixOneRow,  ///< class 0x03 command 0x0C row, shown by the class 0x03 custom effect
};

struct FrameSpec {
    FrameCommands commands;
    std::uint8_t upload_txn;
    std::uint8_t show_txn;
    /// Extended rows only: data size 3 x columns + 5 instead of the full 0x47.
    bool sized_to_columns = false;
};

struct LightingSpec {
    std::span<const Zone> zones;  ///< in the order in which zone names are matched
    /// The LEDs of the model's one frame row; 0 when it has no frame.
    std::uint8_t columns = 0;
    std::optional<FrameSpec> frame;  ///< absent: no per-LED colours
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

/// The model's name without a trailing parenthesis that only names a connection, e.g. "Razer
/// Naga Pro" for "Razer Naga Pro (Wired)" and "(Wireless, alt PID)". Rows with equal names
/// are one mouse reached another way; a colour or year edition keeps its parenthesis.
std::string_view mouse_name(std::string_view model_name);

/// Whether the model reads and writes DPI stages (a DPI group with a stage count above 0).
bool has_stage_commands(const DeviceSpec& spec);

/// The first record in catalogue order with exactly this vendor and product id, or nullptr.
const DeviceSpec* find_spec(std::uint16_t vid, std::uint16_t pid);

}  // namespace orlix::hid
