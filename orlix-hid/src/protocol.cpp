/*
 * Builds the request reports for a mouse's DPI, polling rate, idle timeout, battery, identity and
 * lighting, and decodes the answers to them. Each request builder first looks in the DeviceSpec or
 * Zone for the block of its feature, returns "not supported" when it is absent, then checks the
 * caller's values before filling a Report. The matching read function takes the value from the
 * argument bytes where the command set puts it. Polling, brightness and effects differ by model,
 * so an enum in the spec picks a table row or builder function. Nothing here sends a report or
 * keeps mutable state; a RequestList holds its writes in the order they are meant to go out.
 */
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

// An id has meaning only together with its class: 0x05 is SET_POLLING in class 0x00 and SET_DPI in
// class 0x04. In the SET/GET pairs below, the read id is the write id with the top bit set, as in
// 0x05 and 0x85.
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

// Class 0x03: per-LED lighting of the older models, and their whole-mouse effects.
constexpr std::uint8_t CLASS_LED = 0x03;
constexpr std::uint8_t SET_LED_STATE = 0x00;
constexpr std::uint8_t SET_LED_COLOR = 0x01;
constexpr std::uint8_t SET_LED_EFFECT = 0x02;
constexpr std::uint8_t SET_LED_BRIGHTNESS = 0x03;
constexpr std::uint8_t GET_LED_STATE = 0x80;
constexpr std::uint8_t GET_LED_COLOR = 0x81;
constexpr std::uint8_t GET_LED_EFFECT = 0x82;
constexpr std::uint8_t GET_LED_BRIGHTNESS = 0x83;
constexpr std::uint8_t SET_MATRIX_EFFECT = 0x0a;
constexpr std::uint8_t SET_ROW = 0x0b;
constexpr std::uint8_t SET_ONE_ROW = 0x0c;
constexpr std::uint8_t SET_LED_EXTENDED_EFFECT = 0x0d;
// Class 0x07: the charging dock's brightness.
constexpr std::uint8_t SET_DOCK_BRIGHTNESS = 0x02;
constexpr std::uint8_t GET_DOCK_BRIGHTNESS = 0x82;

// Data sizes of the frame rows: the full class 0x0F row, and the class 0x03 rows, which the
// firmware takes with these sizes whatever the number of LEDs.
constexpr std::uint8_t FULL_ROW_SIZE = 0x47;
// The two rows have heads of different length. 0x46 leaves room for 22 colours after a four-byte
// head (4 + 3 * 22 = 70), and 0x32 for 16 colours after a two-byte head (2 + 3 * 16 = 50).
constexpr std::uint8_t ROW_SIZE = 0x46;
constexpr std::uint8_t ONE_ROW_SIZE = 0x32;
// The wave's speed byte; no other value is known to work.
constexpr std::uint8_t WAVE_SPEED = 0x28;

// Argument byte 0 of the DPI, brightness and per-LED effect commands selects the stored profile.
constexpr std::uint8_t STORAGE = 0x01;

constexpr std::uint8_t STAGES_SIZE = 0x26;  // 3-byte head + 5 records of 7 bytes
constexpr std::size_t STAGE_RECORD = 7;

// Polling rate codes of each command set.
struct RateCode {
    std::uint16_t hz;
    std::uint8_t code;
};
// The code is the divisor of 1000 Hz: 1000 / 0x08 = 125.
constexpr std::array<RateCode, 3> STANDARD_CODES{{{1000, 0x01}, {500, 0x02}, {125, 0x08}}};
// Here the code divides 8000 Hz instead, so the same byte means another rate than in the standard
// set: 0x08 is 1000 Hz here and 125 Hz there. A code must therefore be decoded with the table of
// the set that produced it.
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
    // Data size of a write. The second command set needs two bytes because an index byte comes
    // before the rate code.
    std::uint8_t set_size;
    std::size_t code_at;  ///< argument byte of the rate code, in a write and in a read's answer
    // A view of one of the constexpr tables above, which live as long as the program, so copying a
    // PollingWire is cheap and owns nothing.
    std::span<const RateCode> codes;
};

constexpr PollingWire STANDARD_WIRE{GET_POLLING, SET_POLLING, 0x01, 0, STANDARD_CODES};
constexpr PollingWire HYPER_WIRE{GET_HYPER_POLLING, SET_HYPER_POLLING, 0x02, 1, HYPER_CODES};

// Returns a reference to one of the two constants, never a temporary. The switch has no default,
// so a compiler can warn about a new enumerator; until it gets a case it would be treated as the
// standard set.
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
// In percent these bounds are (12 * 100 + 127) / 255 = 5 and (63 * 100 + 127) / 255 = 25, using
// the rounding of scale_to_percent.
constexpr std::uint8_t THRESHOLD_MAX = 63;

// Used both as the size asked for and as the length of the field that read_serial searches, so the
// two cannot drift apart.
constexpr std::size_t SERIAL_LEN = 0x16;

// Gives a bare DeviceError, which converts to whichever Result type the calling function returns.
DeviceError not_supported() {
    return DeviceError::command_not_supported();
}

// Overwrites the leading argument bytes and leaves the rest as Report::request set them. The list
// is not compared with the report's data size or with the length of the argument array, so the
// caller must keep it within both. Taking the report by value lets a fresh request be filled and
// returned in one expression.
Report with_args(Report r, std::initializer_list<std::uint8_t> args) {
    std::copy(args.begin(), args.end(), r.arguments.begin());
    return r;
}

// Multi-byte values go out high byte first: 1600 is 0x0640, so hi gives 0x06 and lo gives 0x40.
std::uint8_t hi(std::uint16_t v) {
    return static_cast<std::uint8_t>(v >> 8);
}
std::uint8_t lo(std::uint16_t v) {
    return static_cast<std::uint8_t>(v & 0xff);
}

// Inverse of hi and lo: bytes 0x06, 0x40 give 1600. It reads two bytes, so at + 1 must still lie
// inside the arguments.
std::uint16_t be16(const Report& r, std::size_t at) {
    return static_cast<std::uint16_t>((r.arguments[at] << 8) | r.arguments[at + 1]);
}

// Both bounds are inclusive, and a min equal to max allows exactly one value.
bool in_range(std::uint16_t v, const DpiSpec& dpi) {
    return v >= dpi.min && v <= dpi.max;
}

}  // namespace

// DPI ----------------------------------------------------------------------------------------

Result<Report> get_dpi_request(const DeviceSpec& spec) {
    // This test must come first in each DPI builder, since the lines after it dereference the
    // optional.
    if (!spec.dpi) return not_supported();
    return with_args(Report::request(spec.dpi->txn, CLASS_DPI, GET_DPI, 0x07), {STORAGE})
        .echoing(1);
}

// Shorthand for the same DPI on both axes; the checks are left to the overload below.
Result<Report> set_dpi_request(const DeviceSpec& spec, std::uint16_t dpi) {
    return set_dpi_request(spec, Dpi{dpi, dpi});
}

Result<Report> set_dpi_request(const DeviceSpec& spec, Dpi dpi) {
    if (!spec.dpi) return not_supported();
    // The model's own range decides whether the request is refused. One bad axis refuses both, so
    // no half-valid pair is written.
    if (!in_range(dpi.x, *spec.dpi) || !in_range(dpi.y, *spec.dpi)) {
        return DeviceError::invalid_argument("DPI out of range for this device");
    }
    // Fixed bounds of the wire value, independent of the model's row.
    const std::uint16_t x = std::clamp<std::uint16_t>(dpi.x, 100, 45000);
    const std::uint16_t y = std::clamp<std::uint16_t>(dpi.y, 100, 45000);
    // X and Y follow the storage byte, high byte first: 1600 by 800 gives 01 06 40 03 20 00 00,
    // seven bytes in all, which is the 0x07 passed as the data size.
    return with_args(Report::request(spec.dpi->txn, CLASS_DPI, SET_DPI, 0x07),
                     {STORAGE, hi(x), lo(x), hi(y), lo(y), 0x00, 0x00});
}

// Argument 0 of the answer is the storage byte, so X starts at 1 and Y at 3, as in the write. The
// answer is held to the same model range as the caller's input, so an all-zero answer is refused
// whenever the model's minimum is above zero.
Result<Dpi> read_dpi(const DpiSpec& spec, const Report& answer) {
    const Dpi dpi{be16(answer, 1), be16(answer, 3)};
    if (!in_range(dpi.x, spec) || !in_range(dpi.y, spec)) {
        return DeviceError::invalid_argument("device returned a DPI out of range");
    }
    return dpi;
}

Result<Report> get_dpi_stages_request(const DeviceSpec& spec) {
    // has_stage_commands must be true only for a spec that has a DPI block, because spec.dpi is
    // dereferenced right after it without a test of its own.
    if (!has_stage_commands(spec)) return not_supported();
    return with_args(Report::request(spec.dpi->txn, CLASS_DPI, GET_STAGES, STAGES_SIZE), {STORAGE})
        .echoing(1);
}

// Writes the whole stage list at once, along with which stage is active. All counts and values are
// checked before the report is built, so an error leaves nothing partly filled.
Result<Report> set_dpi_stages_request(const DeviceSpec& spec, std::uint8_t active,
                                      std::span<const DpiStage> stages) {
    if (!has_stage_commands(spec)) return not_supported();
    const DpiSpec& dpi = *spec.dpi;
    // The frame holds five records; a longer list would be cut short and could leave the
    // active number pointing past what was written, so it is refused like any other count.
    const std::size_t most = std::min<std::size_t>(dpi.max_stages, MAX_STAGES_WRITTEN);
    if (stages.empty() || stages.size() > most) {
        return DeviceError::invalid_argument("stage count out of range");
    }
    // The active stage counts from 1, so 0 is invalid and the number of stages is the highest
    // value allowed. With three stages, 1 to 3 pass.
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
        // Records follow the three-byte head without gaps. The fifth (k = 4) starts at 3 + 7 * 4 =
        // 31 and ends at 37, the last of the 0x26 = 38 data bytes.
        const std::size_t at = 3 + STAGE_RECORD * k;
        const DpiStage& s = stages[k];
        // The record number counts from 0 while the active stage counts from 1: active 1 refers to
        // the record numbered 0.
        r.arguments[at] = static_cast<std::uint8_t>(k);
        r.arguments[at + 1] = hi(s.x);
        r.arguments[at + 2] = lo(s.x);
        r.arguments[at + 3] = hi(s.y);
        r.arguments[at + 4] = lo(s.y);
    }
    return r;
}

// Decodes the layout written by set_dpi_stages_request, with its own limit on the count,
// MAX_STAGES_READ in place of MAX_STAGES_WRITTEN. One bad field makes the whole answer an error; a
// partial list is not returned.
Result<DpiStages> read_dpi_stages(const DpiSpec& spec, const Report& answer) {
    DpiStages out;
    out.active = answer.arguments[1];
    const std::uint8_t count = answer.arguments[2];
    // This must run before the loop: the count comes from the device and decides how far the loop
    // indexes both the answer and out.items.
    if (count == 0 || count > spec.max_stages || count > MAX_STAGES_READ) {
        return DeviceError::invalid_argument("device returned a stage count out of range");
    }
    if (out.active == 0 || out.active > count) {
        return DeviceError::invalid_argument("device returned an active stage out of range");
    }
    out.count = count;
    for (std::size_t k = 0; k < out.count; ++k) {
        const std::size_t at = 3 + STAGE_RECORD * k;  // record: number, X, Y, two spare bytes
        // The record's own number at byte `at` is ignored; stages are stored in the order in which
        // they arrive.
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
    // The answer to this read can only be decoded by read_polling_rate with the same command set,
    // since both the position of the code and its meaning depend on it.
    return Report::request(spec.polling->txn, CLASS_DEVICE,
                           wire_of(spec.polling->commands).get_command, 0x01);
}

// Returns one write for the standard set and two for the other. For 1000 Hz the standard write
// carries 0x01 in argument 0, while both writes of the other set carry 0x08 in argument 1.
Result<RequestList> set_polling_rate_requests(const DeviceSpec& spec, std::uint16_t hz) {
    if (!spec.polling) return not_supported();
    const PollingSpec& polling = *spec.polling;
    const PollingWire& wire = wire_of(polling.commands);
    const auto code = std::find_if(wire.codes.begin(), wire.codes.end(),
                                   [hz](const RateCode& c) { return c.hz == hz; });
    // The rate must be on the model's list and also have a code in the command set. The second
    // test is what makes it valid to dereference `code` in the lambda below.
    if (std::find(polling.rates.begin(), polling.rates.end(), hz) == polling.rates.end() ||
        code == wire.codes.end()) {
        return DeviceError::invalid_argument("polling rate not supported by this device");
    }
    // Fills in what the writes have in common. Only the transaction id is a parameter, because it
    // is the one thing passed to Report::request that differs between the two writes.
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

// Looks the code up in the table of the given set. An unlisted byte is an error, not a default
// rate, so a garbled answer is not shown as a real setting.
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
    // Values outside the model's range are refused here; the clamp below then acts only on values
    // the model accepts.
    if (seconds < spec.idle->min_seconds || seconds > spec.idle->max_seconds) {
        return DeviceError::invalid_argument("idle seconds out of range");
    }
    // Fixed bounds of the wire value, independent of the model's row.
    const std::uint16_t v = std::clamp<std::uint16_t>(seconds, 60, 900);
    // Seconds go out high byte first: 300 is 0x012C and is sent as 01 2C.
    return with_args(Report::request(spec.idle->txn, CLASS_POWER, SET_IDLE, 0x02), {hi(v), lo(v)});
}

// Unlike DPI and polling rate, the value is returned without a range check, so callers get exactly
// what the device reported. There is no storage byte, hence offset 0.
std::uint16_t read_idle_timeout(const Report& answer) {
    return be16(answer, 0);
}

// Battery ------------------------------------------------------------------------------------

std::uint8_t scale_to_percent(std::uint8_t device_value) {
    return static_cast<std::uint8_t>((device_value * 100 + 127) / 255);
}

// Maps percent to the 0..255 scale with rounding, then clamps to what the mouse holds. 20 gives
// (5100 + 50) / 100 = 51; 0 gives 0 and is raised to 12; 100 gives 255 and is cut to 63. The
// arithmetic is done in int, so it cannot overflow for a byte-sized percent.
std::uint8_t threshold_to_device(std::uint8_t percent) {
    const int raw = (percent * 255 + 50) / 100;
    return static_cast<std::uint8_t>(std::clamp<int>(raw, THRESHOLD_MIN, THRESHOLD_MAX));
}

// Tells the percentage that really results from a request, by running the conversion to device
// units and back. Asking for 50 gives 25 because of the clamp, so a caller can show the effective
// value instead of the one entered.
std::uint8_t threshold_sent(std::uint8_t percent) {
    return scale_to_percent(threshold_to_device(percent));
}

Result<BatteryRequests> get_battery_requests(const DeviceSpec& spec) {
    if (!spec.battery) return not_supported();
    const std::uint8_t txn = spec.battery->txn;
    BatteryRequests out{Report::request(txn, CLASS_POWER, GET_LEVEL, 0x02), std::nullopt,
                        Report::request(txn, CLASS_POWER, GET_THRESHOLD, 0x01)};
    // The charging request stays empty for models that do not have this read; read_battery takes a
    // null pointer in its place.
    if (spec.battery->charging_read) {
        out.charging = Report::request(txn, CLASS_POWER, GET_CHARGING, 0x02);
    }
    return out;
}

// Level and charging state are in argument 1, but the threshold, a one-byte answer, is in argument
// 0. A null `charging` is reported as not charging, which a caller cannot tell from a real "not
// charging" answer.
BatteryStatus read_battery(const Report& level, const Report* charging, const Report& threshold) {
    return {charging != nullptr && charging->arguments[1] != 0x00,
            scale_to_percent(level.arguments[1]), read_low_battery_threshold(threshold)};
}

std::uint8_t read_low_battery_threshold(const Report& answer) {
    return scale_to_percent(answer.arguments[0]);
}

Result<Report> set_low_battery_threshold_request(const DeviceSpec& spec, std::uint8_t percent) {
    if (!spec.battery) return not_supported();
    // Only values above 100 are refused. Those from 0 to 100 are accepted even where
    // threshold_to_device has to clamp them; threshold_sent gives the result.
    if (percent > 100) return DeviceError::invalid_argument("threshold percent must be 0..=100");
    return with_args(Report::request(spec.battery->txn, CLASS_POWER, SET_THRESHOLD, 0x01),
                     {threshold_to_device(percent)});
}

// Identity -----------------------------------------------------------------------------------

Result<Report> get_firmware_request(const DeviceSpec& spec) {
    if (!spec.firmware_txn) return not_supported();
    return Report::request(*spec.firmware_txn, CLASS_DEVICE, GET_FIRMWARE, 0x02);
}

// Major and minor order is simply the order of the first two argument bytes; neither is checked.
FirmwareVersion read_firmware(const Report& answer) {
    return {answer.arguments[0], answer.arguments[1]};
}

Result<Report> get_serial_request(const DeviceSpec& spec) {
    if (!spec.serial_txn) return not_supported();
    return Report::request(*spec.serial_txn, CLASS_DEVICE, GET_SERIAL, SERIAL_LEN);
}

// Measures the UTF-8 sequence at the start of `s`, which must not be empty because s[0] is read at
// once. When `valid` comes back false, the result is the number of bytes to replace as one unit.
// It is at least 1 either way, so a caller that advances by it makes progress.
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
        // Reached by stray continuation bytes (0x80..0xBF), by 0xC0 and 0xC1, which could only
        // start overlong forms, and by 0xF5 and above.
        valid = false;
        return 1;
    }
    std::size_t n = 1;
    for (; n < need && n < s.size(); ++n) {
        const std::uint8_t b = s[n];
        // Only the second byte has a narrowed range; it alone rules out overlong forms, surrogates
        // and values that are too large.
        const std::uint8_t low = n == 1 ? lo2 : 0x80;
        const std::uint8_t high = n == 1 ? hi2 : 0xbf;
        // The offending byte is not counted, so it is examined again as a possible lead. In E2 82
        // 41 the loop stops at n = 2, and 41 is still decoded as "A".
        if (b < low || b > high) break;
    }
    // False also when the input ended before the sequence was complete.
    valid = n == need;
    return n;
}

// Copies valid sequences unchanged and puts one U+FFFD in place of each invalid run, so the result
// is always valid UTF-8. The result can be longer than the input, since one bad byte becomes
// three; the reserve is only a first estimate.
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

// The serial ends at the first zero byte, or fills the whole field if there is none. A field that
// starts with zero gives an empty string.
std::string read_serial(const Report& answer) {
    const std::span<const std::uint8_t> field(answer.arguments.data(), SERIAL_LEN);
    return decode_utf8(field.first(static_cast<std::size_t>(
        std::find(field.begin(), field.end(), std::uint8_t{0}) - field.begin())));
}

// Lighting -----------------------------------------------------------------------------------

namespace {

// What differs between the brightness command sets.
struct BrightnessWire {
    std::uint8_t command_class;
    std::uint8_t set_command;
    std::uint8_t get_command;
    std::uint8_t size;
    bool per_led;          ///< storage and LED id lead the arguments
    std::size_t value_at;  ///< argument byte of the value, in a write and in a read's answer
};

// In the order of BrightnessCommands.
constexpr std::array<BrightnessWire, 3> BRIGHTNESS_WIRES{{
    {CLASS_LIGHTING, SET_BRIGHTNESS, GET_BRIGHTNESS, 0x03, true, 2},
    {CLASS_LED, SET_LED_BRIGHTNESS, GET_LED_BRIGHTNESS, 0x03, true, 2},
    {CLASS_POWER, SET_DOCK_BRIGHTNESS, GET_DOCK_BRIGHTNESS, 0x01, false, 0},
}};

// Indexes the table by the enum's numeric value with no bounds check, so a new command set needs
// its row at the matching position.
const BrightnessWire& wire_of(BrightnessCommands commands) {
    return BRIGHTNESS_WIRES[static_cast<std::size_t>(commands)];
}

// Builds both the read and the write, so that the two address the same LED. `value` is ignored for
// a read.
Report brightness_request(const BrightnessSpec& b, const Zone& zone, bool write,
                          std::uint8_t value) {
    const BrightnessWire& w = wire_of(b.commands);
    // Reads and writes may need different transaction ids, so the spec holds one for each.
    Report r = Report::request(write ? b.txn : b.read_txn, w.command_class,
                               write ? w.set_command : w.get_command, w.size);
    if (w.per_led) {
        r.arguments[0] = STORAGE;
        // The brightness block may name its own LED id; without one, the zone's id applies.
        r.arguments[1] = b.led.value_or(zone.led_id);
        // The answer to a read repeats the storage byte and the LED id: another zone's answer
        // must not pass for this one's value.
        if (!write) r = r.echoing(2);
    }
    if (write) r.arguments[w.value_at] = value;
    return r;
}

/// Where one effect group sends its requests.
struct EffectTarget {
    std::uint8_t txn;
    std::uint8_t led;
    // Only frame_static_effect reads this; the other builders address an LED id or the whole
    // mouse.
    std::uint8_t columns;  ///< LEDs of the model's frame row
};

Report request(const EffectTarget& t, std::uint8_t cls, std::uint8_t cmd, std::uint8_t size,
               std::initializer_list<std::uint8_t> args) {
    return with_args(Report::request(t.txn, cls, cmd, size), args);
}

// The breath kinds of the class 0x03 sets: 1 one colour, 2 two colours, 3 random.
struct BreathKind {
    std::uint8_t kind;
    Rgb first;
    Rgb second;
};

// Lets matrix_effect and mouse_extended_effect handle all three breath effects with one request
// each. An empty result means another kind of effect, which they then pass to their own visit.
// Colours a kind does not use stay at their default.
std::optional<BreathKind> breath_kind(const Effect& effect) {
    if (std::holds_alternative<effect::BreathRandom>(effect)) return BreathKind{3, {}, {}};
    if (const auto* e = std::get_if<effect::BreathSingle>(&effect)) {
        return BreathKind{1, e->color, {}};
    }
    if (const auto* e = std::get_if<effect::BreathDual>(&effect)) {
        return BreathKind{2, e->first, e->second};
    }
    return std::nullopt;
}

// One builder per command set. Each appends the requests of `effect` to `out`, or returns false
// for an effect the set cannot carry. Argument 0 of every per-LED request is the storage byte.

// Class 0x0F: argument 2 is the firmware's effect id, 3 and 4 its parameters, 5 the number of
// colours that follow.
bool extended_effect(const EffectTarget& t, const Effect& effect, RequestList& out) {
    const std::uint8_t led = t.led;
    // Returns true so that each branch below can add its request and report success in one
    // expression.
    auto effect_request = [&](std::uint8_t size, std::initializer_list<std::uint8_t> args) {
        out.push(request(t, CLASS_LIGHTING, SET_EFFECT, size, args));
        return true;
    };
    // The branch is chosen at compile time from the effect's type. An effect type added later
    // still compiles and lands in the final else, where it is refused until someone gives it a
    // branch.
    return std::visit(
        [&](const auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, effect::None>) {
                // The data size may exceed the number of bytes listed: here 6 is declared and 3
                // are given, so the rest keep what Report::request put there.
                return effect_request(6, {STORAGE, led, 0x00});
            } else if constexpr (std::is_same_v<E, effect::Static>) {
                return effect_request(
                    9, {STORAGE, led, 0x01, 0x00, 0x00, 0x01, e.color.r, e.color.g, e.color.b});
            } else if constexpr (std::is_same_v<E, effect::Spectrum>) {
                return effect_request(6, {STORAGE, led, 0x03});
            } else if constexpr (std::is_same_v<E, effect::BreathRandom>) {
                // All breath variants share effect id 0x02. Random leaves the parameters out,
                // while one and two colours set argument 3 to 1 or 2 and give the same number
                // again as the colour count in argument 5.
                return effect_request(6, {STORAGE, led, 0x02});
            } else if constexpr (std::is_same_v<E, effect::BreathSingle>) {
                return effect_request(
                    9, {STORAGE, led, 0x02, 0x01, 0x00, 0x01, e.color.r, e.color.g, e.color.b});
            } else if constexpr (std::is_same_v<E, effect::BreathDual>) {
                return effect_request(
                    12, {STORAGE, led, 0x02, 0x02, 0x00, 0x02, e.first.r, e.first.g, e.first.b,
                         e.second.r, e.second.g, e.second.b});
            } else if constexpr (std::is_same_v<E, effect::Reactive>) {
                return effect_request(9, {STORAGE, led, 0x05, 0x00, reactive_speed(e.speed), 0x01,
                                          e.color.r, e.color.g, e.color.b});
            } else if constexpr (std::is_same_v<E, effect::Wave>) {
                // The speed byte is fixed: the mouse takes no speed from the user.
                return effect_request(6, {STORAGE, led, 0x04, e.direction, WAVE_SPEED});
            } else {
                // effect::On and effect::Blink end here. Nothing has been added to `out` at this
                // point.
                return false;
            }
        },
        effect);
}

// A frame row of `n` LEDs starting at argument 5, after row 0, first column 0, last n-1.
Report extended_row(std::uint8_t txn, std::uint8_t size, std::span<const Rgb> colors) {
    // `colors` must not be empty: size() - 1 would wrap and name 255 as the last column. Both
    // callers rule out zero columns first.
    Report r = with_args(Report::request(txn, CLASS_LIGHTING, SET_FRAME, size),
                         {0x00, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(colors.size() - 1)});
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Three bytes per LED after the five-byte head, so LED 2 takes arguments 11, 12 and 13.
        r.arguments[5 + 3 * i] = colors[i].r;
        r.arguments[6 + 3 * i] = colors[i].g;
        r.arguments[7 + 3 * i] = colors[i].b;
    }
    return r;
}

// Data size of a row cut to its LEDs: 9 columns need 3 * 9 + 5 = 32 bytes. The result fits in a
// byte up to 83 columns.
std::uint8_t sized_row(std::size_t columns) {
    return static_cast<std::uint8_t>(3 * columns + 5);
}

// A static colour as a frame: select the custom-frame effect, then fill the one row with the
// colour. No LED id is involved.
bool frame_static_effect(const EffectTarget& t, const Effect& effect, RequestList& out) {
    const auto* fixed = std::get_if<effect::Static>(&effect);
    // Besides refusing other effects, this guarantees n is at least 1 below, as extended_row
    // needs.
    if (fixed == nullptr || t.columns == 0) return false;
    std::array<Rgb, MAX_FRAME_COLUMNS> row{};
    // The model's column count may be larger than the local array, so it is capped before anything
    // is filled.
    const std::size_t n = std::min<std::size_t>(t.columns, row.size());
    std::fill_n(row.begin(), n, fixed->color);
    out.push(request(t, CLASS_LIGHTING, SET_EFFECT, 6, {0x00, 0x00, 0x08}));
    out.push(extended_row(t.txn, sized_row(n), {row.data(), n}));
    return true;
}

// Class 0x03 per LED: the LED is switched on, given its colour, then its effect, one request
// each. The effect ids: 0 static, 1 blinking, 2 breathing, 4 spectrum.
bool standard_effect(const EffectTarget& t, const Effect& effect, RequestList& out,
                     bool steady_on) {
    const std::uint8_t led = t.led;
    auto state = [&](std::uint8_t on) {
        out.push(request(t, CLASS_LED, SET_LED_STATE, 3, {STORAGE, led, on}));
    };
    auto color = [&](Rgb c) {
        out.push(request(t, CLASS_LED, SET_LED_COLOR, 5, {STORAGE, led, c.r, c.g, c.b}));
    };
    auto led_effect = [&](std::uint8_t id) {
        out.push(request(t, CLASS_LED, SET_LED_EFFECT, 3, {STORAGE, led, id}));
        return true;
    };
    // Within each branch the order of the calls is the order of the requests in the list, up to
    // three for one effect.
    return std::visit(
        [&](const auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, effect::None>) {
                state(0x00);
                return true;
            } else if constexpr (std::is_same_v<E, effect::On>) {
                state(0x01);
                // A plain "on" sends just the state and leaves the effect unspecified. With
                // steady_on the static effect id is sent too, so the request does not depend on
                // which effect the LED had before.
                return steady_on ? led_effect(0x00) : true;
            } else if constexpr (std::is_same_v<E, effect::Static>) {
                state(0x01);
                color(e.color);
                return led_effect(0x00);
            } else if constexpr (std::is_same_v<E, effect::Blink>) {
                state(0x01);
                color(e.color);
                return led_effect(0x01);
            } else if constexpr (std::is_same_v<E, effect::BreathSingle>) {
                state(0x01);
                color(e.color);
                return led_effect(0x02);
            } else if constexpr (std::is_same_v<E, effect::Spectrum>) {
                state(0x01);
                return led_effect(0x04);
            } else {
                // Wave, reactive, and the random and two-colour breaths have no form in this set.
                return false;
            }
        },
        effect);
}

// This wrapper and the next fix steady_on, because the builder table holds functions of three
// parameters.
bool plain_standard_effect(const EffectTarget& t, const Effect& effect, RequestList& out) {
    return standard_effect(t, effect, out, false);
}

bool steady_standard_effect(const EffectTarget& t, const Effect& effect, RequestList& out) {
    return standard_effect(t, effect, out, true);
}

// Class 0x03 command 0x0A: the whole mouse, no storage byte and no LED id; argument 0 is the
// effect id.
bool matrix_effect(const EffectTarget& t, const Effect& effect, RequestList& out) {
    auto effect_request = [&](std::uint8_t size, std::initializer_list<std::uint8_t> args) {
        out.push(request(t, CLASS_LED, SET_MATRIX_EFFECT, size, args));
        return true;
    };
    // Breathing is handled before the visit since its three types differ only in the kind byte and
    // colours. One colour of 255, 0, 0 becomes 03 01 FF 00 00 followed by the unused second
    // colour.
    if (const auto breath = breath_kind(effect)) {
        const Rgb a = breath->first;
        const Rgb b = breath->second;
        return effect_request(8, {0x03, breath->kind, a.r, a.g, a.b, b.r, b.g, b.b});
    }
    return std::visit(
        [&](const auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, effect::None>) {
                return effect_request(1, {0x00});
            } else if constexpr (std::is_same_v<E, effect::Wave>) {
                return effect_request(2, {0x01, e.direction});
            } else if constexpr (std::is_same_v<E, effect::Reactive>) {
                return effect_request(
                    5, {0x02, reactive_speed(e.speed), e.color.r, e.color.g, e.color.b});
            } else if constexpr (std::is_same_v<E, effect::Spectrum>) {
                return effect_request(1, {0x04});
            } else if constexpr (std::is_same_v<E, effect::Static>) {
                return effect_request(4, {0x06, e.color.r, e.color.g, e.color.b});
            } else {
                return false;
            }
        },
        effect);
}

// Class 0x03 command 0x0D: per LED, argument 2 is the effect id.
bool mouse_extended_effect(const EffectTarget& t, const Effect& effect, RequestList& out) {
    const std::uint8_t led = t.led;
    auto effect_request = [&](std::uint8_t size, std::initializer_list<std::uint8_t> args) {
        out.push(request(t, CLASS_LED, SET_LED_EXTENDED_EFFECT, size, args));
        return true;
    };
    // Same scheme as in matrix_effect, shifted by the storage byte and LED id, which makes the
    // size 10 instead of 8.
    if (const auto breath = breath_kind(effect)) {
        const Rgb a = breath->first;
        const Rgb b = breath->second;
        return effect_request(0x0a,
                              {STORAGE, led, 0x03, breath->kind, a.r, a.g, a.b, b.r, b.g, b.b});
    }
    // The effect ids match those of matrix_effect, but there is no wave here, so it falls to the
    // final else.
    return std::visit(
        [&](const auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, effect::None>) {
                return effect_request(3, {STORAGE, led, 0x00});
            } else if constexpr (std::is_same_v<E, effect::Reactive>) {
                return effect_request(7, {STORAGE, led, 0x02, reactive_speed(e.speed), e.color.r,
                                          e.color.g, e.color.b});
            } else if constexpr (std::is_same_v<E, effect::Spectrum>) {
                return effect_request(3, {STORAGE, led, 0x04});
            } else if constexpr (std::is_same_v<E, effect::Static>) {
                return effect_request(6, {STORAGE, led, 0x06, e.color.r, e.color.g, e.color.b});
            } else {
                return false;
            }
        },
        effect);
}

using EffectBuilder = bool (*)(const EffectTarget&, const Effect&, RequestList&);

// In the order of LightingCommands.
constexpr std::array<EffectBuilder, 6> EFFECT_BUILDERS{
    extended_effect,        frame_static_effect, plain_standard_effect,
    steady_standard_effect, matrix_effect,       mouse_extended_effect,
};

}  // namespace

Result<Report> set_brightness_request(const DeviceSpec& spec, const Zone& zone,
                                      std::uint8_t brightness) {
    // Both conditions matter: the model must have lighting and this particular zone must have its
    // own brightness control.
    if (!spec.lighting || !zone.brightness) return not_supported();
    return brightness_request(*zone.brightness, zone, true, brightness);
}

Result<Report> get_brightness_request(const DeviceSpec& spec, const Zone& zone) {
    if (!spec.lighting || !zone.brightness) return not_supported();
    return brightness_request(*zone.brightness, zone, false, 0);
}

// `commands` must be the set the request was built with; the value is in argument 2 for the
// per-LED sets but in argument 0 for the dock.
std::uint8_t read_brightness(BrightnessCommands commands, const Report& answer) {
    return answer.arguments[wire_of(commands).value_at];
}

// Builds the three reads that recover the state, colour and effect of one LED. Only the two
// standard class 0x03 sets have them here, so the first zone group that uses one of these sets and
// has at least one effect supplies the transaction id and LED; a zone without such a group is not
// supported.
Result<LedStatusRequests> get_led_status_requests(const DeviceSpec& spec, const Zone& zone) {
    if (!spec.lighting) return not_supported();
    for (const EffectGroup& g : zone.groups) {
        if (g.effects == 0 || (g.commands != LightingCommands::Standard &&
                               g.commands != LightingCommands::StandardSteady)) {
            continue;
        }
        const std::uint8_t led = g.led.value_or(zone.led_id);
        auto read = [&](std::uint8_t cmd, std::uint8_t size) {
            // All three answers must repeat the storage byte and LED id, so that an answer for
            // another LED is not taken for this one.
            return with_args(Report::request(g.txn, CLASS_LED, cmd, size), {STORAGE, led})
                .echoing(2);
        };
        return LedStatusRequests{read(GET_LED_STATE, 3), read(GET_LED_COLOR, 5),
                                 read(GET_LED_EFFECT, 3)};
    }
    return not_supported();
}

// The first two arguments of each answer are the storage byte and LED id, so the data starts at 2.
// Any non-zero state counts as on, and the effect id is passed through unchecked.
LedStatus read_led_status(const Report& state, const Report& color, const Report& effect) {
    const auto& c = color.arguments;
    return {state.arguments[2] != 0x00, {c[2], c[3], c[4]}, effect.arguments[2]};
}

// Out-of-range speeds are brought to the nearest end instead of being refused: 0 becomes 1 and 9
// becomes 4.
std::uint8_t reactive_speed(std::uint8_t speed) {
    return std::clamp<std::uint8_t>(speed, 1, 4);
}

// Finds the zone's first group that lists the effect and lets the builder of that group's command
// set turn it into requests. Group order therefore sets the priority when several groups list the
// same effect.
Result<RequestList> set_effect_requests(const DeviceSpec& spec, const Zone& zone,
                                        const Effect& effect) {
    if (!spec.lighting) return not_supported();
    // Each effect has one bit in the group masks, at the position given by effect_code: code 3
    // gives 0x08.
    const auto bit = static_cast<EffectMask>(1u << effect_code(effect));
    for (const EffectGroup& group : zone.groups) {
        if ((group.effects & bit) == 0) continue;
        const EffectTarget target{group.txn, group.led.value_or(zone.led_id),
                                  spec.lighting->columns};
        RequestList out;
        // A builder that refuses ends the search; later groups are not tried, even if they list
        // the effect. The table is indexed by the enum's value, so its order must follow
        // LightingCommands.
        if (!EFFECT_BUILDERS[static_cast<std::size_t>(group.commands)](target, effect, out)) break;
        return out;
    }
    return not_supported();
}

// Shows caller-chosen colours, one per LED, or a single colour repeated over the whole row. The
// row is uploaded first and then made visible by a second request, the reverse of the order in
// frame_static_effect.
Result<RequestList> custom_frame_requests(const DeviceSpec& spec, std::span<const Rgb> colors) {
    if (!spec.lighting || !spec.lighting->frame) return not_supported();
    const FrameSpec& frame = *spec.lighting->frame;
    const std::size_t n = std::min<std::size_t>(spec.lighting->columns, MAX_FRAME_COLUMNS);
    // Rejecting n = 0 here also keeps n - 1 below from wrapping. Only a count of exactly 1 or n is
    // accepted, so a short list is not padded and a long one is not cut.
    if (n == 0 || (colors.size() != 1 && colors.size() != n)) {
        return DeviceError::invalid_argument("colour count does not match the LEDs");
    }
    std::array<Rgb, MAX_FRAME_COLUMNS> row{};
    for (std::size_t i = 0; i < n; ++i) row[i] = colors.size() == 1 ? colors[0] : colors[i];
    const std::span<const Rgb> cells(row.data(), n);
    const auto last = static_cast<std::uint8_t>(n - 1);

    RequestList out;
    switch (frame.commands) {
        case FrameCommands::Extended:
            // Some models take a row cut to their LED count, others the full size whatever the
            // count. The colours sit at the same place in both.
            out.push(extended_row(frame.upload_txn,
                                  frame.sized_to_columns ? sized_row(n) : FULL_ROW_SIZE, cells));
            out.push(with_args(Report::request(frame.show_txn, CLASS_LIGHTING, SET_EFFECT, 0x0c),
                               {0x00, 0x00, 0x08}));
            return out;
        case FrameCommands::MatrixRow:
        case FrameCommands::MatrixOneRow: {
            // The two class 0x03 rows differ in their head: 0x0B names the row (0xFF, row 0),
            // 0x0C has just the one.
            const bool one_row = frame.commands == FrameCommands::MatrixOneRow;
            Report row_request =
                Report::request(frame.upload_txn, CLASS_LED, one_row ? SET_ONE_ROW : SET_ROW,
                                one_row ? ONE_ROW_SIZE : ROW_SIZE);
            // Number of bytes before the first colour. Its last two are always the first and last
            // column, so they are addressed from the end of the head: arguments 2 and 3 for the
            // long head, 0 and 1 for the short one.
            const std::size_t head = one_row ? 2 : 4;
            if (!one_row) {
                row_request.arguments[0] = 0xff;
                row_request.arguments[1] = 0x00;
            }
            row_request.arguments[head - 2] = 0x00;  // first column
            row_request.arguments[head - 1] = last;
            // LED 1 starts at argument 7 after the long head and at argument 5 after the short
            // one.
            for (std::size_t i = 0; i < n; ++i) {
                row_request.arguments[head + 3 * i] = cells[i].r;
                row_request.arguments[head + 3 * i + 1] = cells[i].g;
                row_request.arguments[head + 3 * i + 2] = cells[i].b;
            }
            out.push(row_request);
            // Effect id 0x05 is used here to show the uploaded row; it is the same command as in
            // matrix_effect, which does not send this id.
            out.push(with_args(Report::request(frame.show_txn, CLASS_LED, SET_MATRIX_EFFECT, 0x02),
                               {0x05, 0x00}));
            return out;
        }
    }
    // Reached only if the enum holds a value outside the cases above, since each of them returns.
    return not_supported();
}

}  // namespace orlix::hid
