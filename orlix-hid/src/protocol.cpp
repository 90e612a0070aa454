#include "orlix/hid/protocol.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <type_traits>

namespace orlix::hid {

namespace {

// Command classes and ids.
constexpr std::uint8_t CLASS_DEVICE = 0x00;
constexpr std::uint8_t CLASS_DPI = 0x04;
constexpr std::uint8_t CLASS_POWER = 0x07;
constexpr std::uint8_t CLASS_LIGHTING = 0x0f;

constexpr std::uint8_t SET_POLLING = 0x05;
constexpr std::uint8_t GET_POLLING = 0x85;
constexpr std::uint8_t SET_HYPER_POLLING = 0x40;
constexpr std::uint8_t GET_HYPER_POLLING = 0xc0;
constexpr std::uint8_t GET_FIRMWARE = 0x81;
constexpr std::uint8_t GET_SERIAL = 0x82;
constexpr std::uint8_t SET_DPI = 0x05;
constexpr std::uint8_t GET_DPI = 0x85;
constexpr std::uint8_t SET_STAGES = 0x06;
constexpr std::uint8_t GET_STAGES = 0x86;
constexpr std::uint8_t SET_IDLE = 0x03;
constexpr std::uint8_t GET_IDLE = 0x83;
constexpr std::uint8_t GET_LEVEL = 0x80;
constexpr std::uint8_t GET_CHARGING = 0x84;
constexpr std::uint8_t GET_THRESHOLD = 0x81;
constexpr std::uint8_t SET_THRESHOLD = 0x01;
constexpr std::uint8_t SET_BRIGHTNESS = 0x04;
constexpr std::uint8_t GET_BRIGHTNESS = 0x84;
constexpr std::uint8_t SET_EFFECT = 0x02;
constexpr std::uint8_t SET_FRAME = 0x03;

// Argument byte 0 of the DPI, brightness and effect commands selects the stored profile.
constexpr std::uint8_t STORAGE = 0x01;

constexpr std::uint8_t STAGES_SIZE = 0x26;  // 3-byte head + 5 records of 7 bytes
constexpr std::size_t STAGE_RECORD = 7;

constexpr std::uint16_t NAGA_TRINITY_PID = 0x0067;
// The Naga Trinity answers brightness only under this id, whatever its lighting group says.
constexpr std::uint8_t NAGA_TRINITY_BRIGHTNESS_TXN = 0x3f;

// Polling rate codes of each command set.
struct RateCode {
    std::uint16_t hz;
    std::uint8_t code;
};
constexpr std::array<RateCode, 3> STANDARD_CODES{{{1000, 0x01}, {500, 0x02}, {125, 0x08}}};
constexpr std::array<RateCode, 7> HYPER_CODES{{
    {8000, 0x01},
    {4000, 0x02},
    {2000, 0x04},
    {1000, 0x08},
    {500, 0x10},
    {250, 0x20},
    {125, 0x40},
}};

// What differs between the polling command sets, apart from the number of write requests.
struct PollingWire {
    std::uint8_t get_command;
    std::uint8_t set_command;
    std::uint8_t set_size;
    std::size_t code_at;  ///< argument byte of the rate code, in a write and in a read's answer
    std::span<const RateCode> codes;
};

constexpr PollingWire STANDARD_WIRE{GET_POLLING, SET_POLLING, 0x01, 0, STANDARD_CODES};
constexpr PollingWire HYPER_WIRE{GET_HYPER_POLLING, SET_HYPER_POLLING, 0x02, 1, HYPER_CODES};

constexpr const PollingWire& wire_of(PollingCommands commands) {
    switch (commands) {
        case PollingCommands::Standard:
            break;
        case PollingCommands::HyperPolling:
            return HYPER_WIRE;
    }
    return STANDARD_WIRE;
}

// Battery threshold bytes the mouse holds (about 5..25 %).
constexpr std::uint8_t THRESHOLD_MIN = 12;
constexpr std::uint8_t THRESHOLD_MAX = 63;

constexpr std::size_t SERIAL_LEN = 0x16;

DeviceError not_supported() {
    return DeviceError::command_not_supported();
}

Report with_args(Report r, std::initializer_list<std::uint8_t> args) {
    std::copy(args.begin(), args.end(), r.arguments.begin());
    return r;
}

std::uint8_t hi(std::uint16_t v) {
    return static_cast<std::uint8_t>(v >> 8);
}
std::uint8_t lo(std::uint16_t v) {
    return static_cast<std::uint8_t>(v & 0xff);
}

std::uint16_t be16(const Report& r, std::size_t at) {
    return static_cast<std::uint16_t>((r.arguments[at] << 8) | r.arguments[at + 1]);
}

bool in_range(std::uint16_t v, const DpiSpec& dpi) {
    return v >= dpi.min && v <= dpi.max;
}

}  // namespace

// DPI ----------------------------------------------------------------------------------------

Result<Report> get_dpi_request(const DeviceSpec& spec) {
    if (!spec.dpi) return not_supported();
    return with_args(Report::request(spec.dpi->txn, CLASS_DPI, GET_DPI, 0x07), {STORAGE})
        .echoing(1);
}

Result<Report> set_dpi_request(const DeviceSpec& spec, std::uint16_t dpi) {
    if (!spec.dpi) return not_supported();
    if (!in_range(dpi, *spec.dpi)) {
        return DeviceError::invalid_argument("DPI out of range for this device");
    }
    // Fixed bounds of the wire value, independent of the model's row.
    const std::uint16_t v = std::clamp<std::uint16_t>(dpi, 100, 45000);
    return with_args(Report::request(spec.dpi->txn, CLASS_DPI, SET_DPI, 0x07),
                     {STORAGE, hi(v), lo(v), hi(v), lo(v), 0x00, 0x00});
}

Result<Dpi> read_dpi(const DpiSpec& spec, const Report& answer) {
    const Dpi dpi{be16(answer, 1), be16(answer, 3)};
    if (!in_range(dpi.x, spec) || !in_range(dpi.y, spec)) {
        return DeviceError::invalid_argument("device returned a DPI out of range");
    }
    return dpi;
}

Result<Report> get_dpi_stages_request(const DeviceSpec& spec) {
    if (!spec.dpi) return not_supported();
    return with_args(Report::request(spec.dpi->txn, CLASS_DPI, GET_STAGES, STAGES_SIZE), {STORAGE})
        .echoing(1);
}

Result<Report> set_dpi_stages_request(const DeviceSpec& spec, std::uint8_t active,
                                      std::span<const DpiStage> stages) {
    if (!spec.dpi) return not_supported();
    const DpiSpec& dpi = *spec.dpi;
    // The frame holds five records; a longer list would be cut short and could leave the
    // active number pointing past what was written, so it is refused like any other count.
    const std::size_t most = std::min<std::size_t>(dpi.max_stages, MAX_STAGES_WRITTEN);
    if (stages.empty() || stages.size() > most) {
        return DeviceError::invalid_argument("stage count out of range");
    }
    if (active == 0 || active > stages.size()) {
        return DeviceError::invalid_argument("active stage out of range");
    }
    for (const DpiStage& s : stages) {
        if (!in_range(s.x, dpi) || !in_range(s.y, dpi)) {
            return DeviceError::invalid_argument("stage DPI out of range");
        }
    }
    Report r = with_args(Report::request(dpi.txn, CLASS_DPI, SET_STAGES, STAGES_SIZE),
                         {STORAGE, active, static_cast<std::uint8_t>(stages.size())});
    for (std::size_t k = 0; k < stages.size(); ++k) {
        const std::size_t at = 3 + STAGE_RECORD * k;
        const DpiStage& s = stages[k];
        r.arguments[at] = static_cast<std::uint8_t>(k);
        r.arguments[at + 1] = hi(s.x);
        r.arguments[at + 2] = lo(s.x);
        r.arguments[at + 3] = hi(s.y);
        r.arguments[at + 4] = lo(s.y);
    }
    return r;
}

Result<DpiStages> read_dpi_stages(const DpiSpec& spec, const Report& answer) {
    DpiStages out;
    out.active = answer.arguments[1];
    const std::uint8_t count = answer.arguments[2];
    if (count == 0 || count > spec.max_stages || count > MAX_STAGES_READ) {
        return DeviceError::invalid_argument("device returned a stage count out of range");
    }
    if (out.active == 0 || out.active > count) {
        return DeviceError::invalid_argument("device returned an active stage out of range");
    }
    out.count = count;
    for (std::size_t k = 0; k < out.count; ++k) {
        const std::size_t at = 3 + STAGE_RECORD * k;  // record: number, X, Y, two spare bytes
        const DpiStage stage{be16(answer, at + 1), be16(answer, at + 3)};
        if (!in_range(stage.x, spec) || !in_range(stage.y, spec)) {
            return DeviceError::invalid_argument("device returned a stage DPI out of range");
        }
        out.items[k] = stage;
    }
    return out;
}

// Polling rate -------------------------------------------------------------------------------

Result<Report> get_polling_rate_request(const DeviceSpec& spec) {
    if (!spec.polling) return not_supported();
    return Report::request(spec.polling->txn, CLASS_DEVICE,
                           wire_of(spec.polling->commands).get_command, 0x01);
}

Result<RequestList> set_polling_rate_requests(const DeviceSpec& spec, std::uint16_t hz) {
    if (!spec.polling) return not_supported();
    const PollingSpec& polling = *spec.polling;
    const PollingWire& wire = wire_of(polling.commands);
    const auto code = std::find_if(wire.codes.begin(), wire.codes.end(),
                                   [hz](const RateCode& c) { return c.hz == hz; });
    if (std::find(polling.rates.begin(), polling.rates.end(), hz) == polling.rates.end() ||
        code == wire.codes.end()) {
        return DeviceError::invalid_argument("polling rate not supported by this device");
    }
    auto write = [&](std::uint8_t txn) {
        Report r = Report::request(txn, CLASS_DEVICE, wire.set_command, wire.set_size);
        r.arguments[wire.code_at] = code->code;
        return r;
    };
    RequestList out;
    switch (polling.commands) {
        case PollingCommands::Standard:
            out.items[0] = write(polling.txn);
            out.count = 1;
            break;
        case PollingCommands::HyperPolling:
            // The same write twice, told apart by argument 0; the second has its own txn.
            out.items[0] = write(polling.txn);
            out.items[1] = write(polling.second_txn);
            out.items[1].arguments[0] = 0x01;
            out.count = 2;
            break;
    }
    return out;
}

Result<std::uint16_t> read_polling_rate(PollingCommands commands, const Report& answer) {
    const PollingWire& wire = wire_of(commands);
    const std::uint8_t got = answer.arguments[wire.code_at];
    for (const RateCode& c : wire.codes) {
        if (c.code == got) return c.hz;
    }
    return DeviceError::invalid_argument("device returned unknown polling rate code");
}

// Idle timeout -------------------------------------------------------------------------------

Result<Report> get_idle_timeout_request(const DeviceSpec& spec) {
    if (!spec.idle) return not_supported();
    return Report::request(spec.idle->txn, CLASS_POWER, GET_IDLE, 0x02);
}

Result<Report> set_idle_timeout_request(const DeviceSpec& spec, std::uint16_t seconds) {
    if (!spec.idle) return not_supported();
    if (seconds < spec.idle->min_seconds || seconds > spec.idle->max_seconds) {
        return DeviceError::invalid_argument("idle seconds out of range");
    }
    // Fixed bounds of the wire value, independent of the model's row.
    const std::uint16_t v = std::clamp<std::uint16_t>(seconds, 60, 900);
    return with_args(Report::request(spec.idle->txn, CLASS_POWER, SET_IDLE, 0x02), {hi(v), lo(v)});
}

std::uint16_t read_idle_timeout(const Report& answer) {
    return be16(answer, 0);
}

// Battery ------------------------------------------------------------------------------------

std::uint8_t scale_to_percent(std::uint8_t device_value) {
    return static_cast<std::uint8_t>((device_value * 100 + 127) / 255);
}

std::uint8_t threshold_to_device(std::uint8_t percent) {
    const int raw = (percent * 255 + 50) / 100;
    return static_cast<std::uint8_t>(std::clamp<int>(raw, THRESHOLD_MIN, THRESHOLD_MAX));
}

Result<BatteryRequests> get_battery_requests(const DeviceSpec& spec) {
    if (!spec.battery) return not_supported();
    const std::uint8_t txn = spec.battery->txn;
    BatteryRequests out{Report::request(txn, CLASS_POWER, GET_LEVEL, 0x02), std::nullopt,
                        Report::request(txn, CLASS_POWER, GET_THRESHOLD, 0x01)};
    if (spec.battery->charging_read) {
        out.charging = Report::request(txn, CLASS_POWER, GET_CHARGING, 0x02);
    }
    return out;
}

BatteryStatus read_battery(const Report& level, const Report* charging, const Report& threshold) {
    return {charging != nullptr && charging->arguments[1] != 0x00,
            scale_to_percent(level.arguments[1]), scale_to_percent(threshold.arguments[0])};
}

Result<Report> set_low_battery_threshold_request(const DeviceSpec& spec, std::uint8_t percent) {
    if (!spec.battery) return not_supported();
    if (percent > 100) return DeviceError::invalid_argument("threshold percent must be 0..=100");
    return with_args(Report::request(spec.battery->txn, CLASS_POWER, SET_THRESHOLD, 0x01),
                     {threshold_to_device(percent)});
}

// Identity -----------------------------------------------------------------------------------

Result<Report> get_firmware_request(const DeviceSpec& spec) {
    if (!spec.firmware_txn) return not_supported();
    return Report::request(*spec.firmware_txn, CLASS_DEVICE, GET_FIRMWARE, 0x02);
}

FirmwareVersion read_firmware(const Report& answer) {
    return {answer.arguments[0], answer.arguments[1]};
}

Result<Report> get_serial_request(const DeviceSpec& spec) {
    if (!spec.serial_txn) return not_supported();
    return Report::request(*spec.serial_txn, CLASS_DEVICE, GET_SERIAL, SERIAL_LEN);
}

std::size_t utf8_sequence(std::span<const std::uint8_t> s, bool& valid) {
    const std::uint8_t lead = s[0];
    std::size_t need = 0;
    std::uint8_t lo2 = 0x80, hi2 = 0xbf;  // allowed range of the second byte
    if (lead < 0x80) {
        valid = true;
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        need = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        need = 3;
        if (lead == 0xe0) lo2 = 0xa0;  // no overlong forms
        if (lead == 0xed) hi2 = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        need = 4;
        if (lead == 0xf0) lo2 = 0x90;  // no overlong forms
        if (lead == 0xf4) hi2 = 0x8f;  // nothing above U+10FFFF
    } else {
        valid = false;
        return 1;
    }
    std::size_t n = 1;
    for (; n < need && n < s.size(); ++n) {
        const std::uint8_t b = s[n];
        const std::uint8_t low = n == 1 ? lo2 : 0x80;
        const std::uint8_t high = n == 1 ? hi2 : 0xbf;
        if (b < low || b > high) break;
    }
    valid = n == need;
    return n;
}

std::string decode_utf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        bool valid = false;
        const std::size_t n = utf8_sequence(bytes.subspan(i), valid);
        if (valid) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD
        }
        i += n;
    }
    return out;
}

std::string read_serial(const Report& answer) {
    const std::span<const std::uint8_t> field(answer.arguments.data(), SERIAL_LEN);
    return decode_utf8(field.first(static_cast<std::size_t>(
        std::find(field.begin(), field.end(), std::uint8_t{0}) - field.begin())));
}

// Lighting -----------------------------------------------------------------------------------

namespace {

std::optional<std::uint8_t> brightness_txn(const DeviceSpec& spec) {
    if (!spec.lighting) return std::nullopt;
    return spec.pid == NAGA_TRINITY_PID ? NAGA_TRINITY_BRIGHTNESS_TXN : spec.lighting->txn;
}

Report effect_request(std::uint8_t txn, std::uint8_t led, const Effect& effect) {
    auto frame = [&](std::uint8_t size, std::initializer_list<std::uint8_t> args) {
        return with_args(Report::request(txn, CLASS_LIGHTING, SET_EFFECT, size), args);
    };
    // Argument 2 is the firmware's effect id, 3 and 4 its parameters, 5 the number of colours.
    return std::visit(
        [&](const auto& e) -> Report {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, effect::None>) {
                return frame(6, {STORAGE, led, 0x00});
            } else if constexpr (std::is_same_v<E, effect::Static>) {
                return frame(
                    9, {STORAGE, led, 0x01, 0x00, 0x00, 0x01, e.color.r, e.color.g, e.color.b});
            } else if constexpr (std::is_same_v<E, effect::Spectrum>) {
                return frame(6, {STORAGE, led, 0x03});
            } else if constexpr (std::is_same_v<E, effect::BreathRandom>) {
                return frame(6, {STORAGE, led, 0x02});
            } else if constexpr (std::is_same_v<E, effect::BreathSingle>) {
                return frame(
                    9, {STORAGE, led, 0x02, 0x01, 0x00, 0x01, e.color.r, e.color.g, e.color.b});
            } else if constexpr (std::is_same_v<E, effect::BreathDual>) {
                return frame(12, {STORAGE, led, 0x02, 0x02, 0x00, 0x02, e.first.r, e.first.g,
                                  e.first.b, e.second.r, e.second.g, e.second.b});
            } else {
                static_assert(std::is_same_v<E, effect::Reactive>);
                return frame(9, {STORAGE, led, 0x05, 0x00, reactive_speed(e.speed), 0x01, e.color.r,
                                 e.color.g, e.color.b});
            }
        },
        effect);
}

// On the Naga Trinity a static colour is a custom frame: select the custom-frame effect, then
// fill the frame's one row (row 0, columns 0..2) with the colour. No LED id is involved.
RequestList custom_frame_requests(std::uint8_t txn, Rgb c) {
    RequestList out;
    out.items[0] =
        with_args(Report::request(txn, CLASS_LIGHTING, SET_EFFECT, 6), {0x00, 0x00, 0x08});
    out.items[1] =
        with_args(Report::request(txn, CLASS_LIGHTING, SET_FRAME, 14),
                  {0x00, 0x00, 0x00, 0x00, 0x02, c.r, c.g, c.b, c.r, c.g, c.b, c.r, c.g, c.b});
    out.count = 2;
    return out;
}

}  // namespace

Result<Report> set_brightness_request(const DeviceSpec& spec, std::uint8_t led_id,
                                      std::uint8_t brightness) {
    const auto txn = brightness_txn(spec);
    if (!txn) return not_supported();
    return with_args(Report::request(*txn, CLASS_LIGHTING, SET_BRIGHTNESS, 0x03),
                     {STORAGE, led_id, brightness});
}

Result<Report> get_brightness_request(const DeviceSpec& spec, std::uint8_t led_id) {
    const auto txn = brightness_txn(spec);
    if (!txn) return not_supported();
    return with_args(Report::request(*txn, CLASS_LIGHTING, GET_BRIGHTNESS, 0x03),
                     {STORAGE, led_id})
        .echoing(2);
}

std::uint8_t read_brightness(const Report& answer) {
    return answer.arguments[2];
}

std::uint8_t reactive_speed(std::uint8_t speed) {
    return std::clamp<std::uint8_t>(speed, 1, 4);
}

Result<RequestList> set_effect_requests(const DeviceSpec& spec, const Zone& zone,
                                        const Effect& effect) {
    if (!spec.lighting) return not_supported();
    const auto& effects = spec.lighting->effects;
    if (std::find(effects.begin(), effects.end(), effect_code(effect)) == effects.end()) {
        return not_supported();
    }
    const std::uint8_t txn = spec.lighting->txn;
    if (const auto* fixed = std::get_if<effect::Static>(&effect);
        fixed != nullptr && spec.pid == NAGA_TRINITY_PID) {
        return custom_frame_requests(txn, fixed->color);
    }
    RequestList out;
    out.items[0] = effect_request(txn, zone.led_id, effect);
    out.count = 1;
    return out;
}

}  // namespace orlix::hid
