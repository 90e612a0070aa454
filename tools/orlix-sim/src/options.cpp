/*
 * Turns the command line into a Config: the mice, the plain HID devices, one record per device
 * node and the command to run. parse_command_line walks the arguments and hands each device value
 * to parse_mouse or parse_hid, which split it at commas and pass the pieces to small parsers.
 * Those parsers throw Fail on bad input; parse_command_line puts the option in front of the
 * message and returns it through UsageError, so no Fail leaves it. Selector::matches is the part
 * used later, when Mouse asks whether a fault applies to an exchange.
 */
#include "options.hpp"

#include <cerrno>
#include <charconv>
#include <algorithm>
#include <cstring>
#include <iterator>

#include <fmt/format.h>

#include "orlix/hid/catalogue.hpp"

namespace orlix::sim {

// Kept by hand: a key added to parse_mouse or parse_hid, or a changed limit, appears here only if
// this text is edited as well.
const char* const USAGE =
    "Usage: orlix-sim [--mouse VID:PID[,OPTION]...]... [--hid VID:PID[,OPTION]...]...\n"
    "                 [--report-log FILE] -- COMMAND [ARGS...]\n"
    "\n"
    "Runs COMMAND against virtual Razer mice: hidapi inside COMMAND lists them as\n"
    "/dev/hidraw0, /dev/hidraw1, ... in the order given, and each mouse answers the\n"
    "feature reports written to it. Exits with COMMAND's exit status.\n"
    "\n"
    "Mouse options: iface=N copies=N serial=TEXT serial-hex=HEX no-serial deny-open\n"
    "  dpi=X[xY] stages=ACTIVE:XxY/... poll=HZ idle=S level=B charging=B threshold=B\n"
    "  brightness=V firmware=MAJ.MIN device-serial=TEXT device-serial-hex=HEX\n"
    "  scroll-mode=B scroll-acceleration=B smart-reel=B\n"
    "Notifications: notify  a notification node next to the mouse's; notify-iface=N\n"
    "  its interface; notify=HEX[*COUNT][@WHEN]  an input report on it; unplug[@WHEN]\n"
    "  remove the mouse. WHEN: N (after the Nth exchange) or MSms (after MS ms)\n"
    "Faults (each may end in @N for the Nth exchange, @N-M for the Nth to the Mth,\n"
    "  or @CC:II for one command):\n"
    "  write-errno=E read-errno=E partial-write=N answer-len=N status=HH class=HH\n"
    "  cmd=HH seq=HHHH raw=HEX answer=HEX unready stale\n"
    "  busy=N  the first N answers are status 0x01 (\"retry again\") with empty\n"
    "  arguments, then the real ones\n"
    "Timing (instant by default): answer-time=US  a read earlier than US microseconds\n"
    "  after the write gets the request back unprocessed (status 0x00); may end in a\n"
    "  selector; field-time  the model's own answer time, as owners measured it\n"
    "Chaos: chaos=SEED  every exchange may misbehave, drawn from SEED (0 to 2^64-1);\n"
    "  the same seed and the same requests give the same answers; faults still apply\n"
    "HID options: iface=N serial=TEXT name=TEXT\n"
    "\n"
    "--report-log FILE  write every feature report sent to a mouse, one hex line each\n"
    "--help             show this text\n";

namespace {

// Bounds both copies= of one mouse and the total over all options, so the loop that adds records
// stays short.
constexpr std::size_t MAX_RECORDS = 256;
// Mouse has its own constant for the same limit, MAX_STAGE_RECORDS; change both together.
constexpr unsigned MAX_STAGES = 11;  // stage records that fit in a stage answer

struct ErrnoName {
    const char* name;
    int value;
};

// The numbers come from the platform's <cerrno>, so a name gives the value the program under test
// expects there.
constexpr ErrnoName ERRNO_NAMES[] = {
    {"EPERM", EPERM},         {"ENOENT", ENOENT},       {"EINTR", EINTR},
    {"EIO", EIO},             {"ENXIO", ENXIO},         {"EAGAIN", EAGAIN},
    {"ENOMEM", ENOMEM},       {"EACCES", EACCES},       {"EFAULT", EFAULT},
    {"EBUSY", EBUSY},         {"ENODEV", ENODEV},       {"EINVAL", EINVAL},
    {"ENOSPC", ENOSPC},       {"EPIPE", EPIPE},         {"ERANGE", ERANGE},
    {"ENOTTY", ENOTTY},       {"ENOSYS", ENOSYS},       {"EPROTO", EPROTO},
    {"EBADMSG", EBADMSG},     {"EOVERFLOW", EOVERFLOW}, {"EMSGSIZE", EMSGSIZE},
    {"EOPNOTSUPP", EOPNOTSUPP}, {"ECONNRESET", ECONNRESET}, {"ENOTCONN", ENOTCONN},
    {"ESHUTDOWN", ESHUTDOWN}, {"ETIMEDOUT", ETIMEDOUT},
};

// Carries a user-facing message from any parser up to parse_command_line. It does not derive from
// std::exception, so a handler for that type would not catch it.
struct Fail {
    std::string message;
};

/// Digits only (no sign, no blanks), in the given base, at most `max`.
unsigned long parse_number(std::string_view text, unsigned long max, int base, std::string_view what) {
    unsigned long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    // from_chars stops at the first character that is no digit, so comparing ptr with end rejects
    // "12a"; a value too big for unsigned long shows up in ec. In base 16 it takes no "0x" prefix.
    if (text.empty() || ptr != end || ec != std::errc{} || value > max) {
        throw Fail{fmt::format("bad {} '{}'", what, text)};
    }
    return value;
}

unsigned long parse_decimal(std::string_view text, unsigned long max, std::string_view what) {
    return parse_number(text, max, 10, what);
}

/// A byte given in decimal, or in hexadecimal after "0x".
std::uint8_t parse_byte(std::string_view text, std::string_view what) {
    // "0x1f" gives 31 and "010" gives 10, as a leading zero does not mean octal. A bare "0x" goes
    // on to the decimal parser and fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return static_cast<std::uint8_t>(parse_number(text.substr(2), 0xff, 16, what));
    }
    return static_cast<std::uint8_t>(parse_decimal(text, 0xff, what));
}

unsigned long parse_hex(std::string_view text, std::size_t max_digits, std::string_view what) {
    // The digit count is the real bound, which is why parse_number gets no limit: two digits
    // cannot exceed 0xff, nor four 0xffff, so the callers' casts lose nothing. Leading zeros
    // count, so "001" is refused where two digits are allowed.
    if (text.size() > max_digits) throw Fail{fmt::format("bad {} '{}'", what, text)};
    return parse_number(text, ~0UL, 16, what);
}

std::vector<std::uint8_t> parse_hex_bytes(std::string_view text, std::size_t max_len,
                                          std::string_view what) {
    // Empty text passes and gives an empty vector; a caller that needs at least one byte must
    // check for itself.
    if (text.size() % 2 != 0 || text.size() / 2 > max_len) {
        throw Fail{fmt::format("bad {} '{}' (even number of hex digits, at most {} bytes)", what,
                               text, max_len)};
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(parse_hex(text.substr(i, 2), 2, what)));
    }
    return bytes;
}

/// Enumerated strings end up in uevent files, one variable per line.
std::string parse_text(std::string_view text, std::string_view what) {
    for (char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xc3 is negative and would count as a control
        // character without the cast.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            throw Fail{fmt::format("bad {}: control characters are not allowed", what)};
        }
    }
    return std::string(text);
}

/// Any bytes but those a uevent line of umockdev cannot hold: NUL, line feed, carriage return.
std::string parse_serial_hex(std::string_view text) {
    const auto bytes = parse_hex_bytes(text, 255, "serial-hex");
    for (std::uint8_t b : bytes) {
        if (b == 0 || b == '\n' || b == '\r') {
            throw Fail{"bad serial-hex: a listed serial cannot hold 00, 0a or 0d"};
        }
    }
    // Built from the byte range, so control bytes such as 01, which parse_text refuses, are kept.
    return std::string(bytes.begin(), bytes.end());
}

// Used only to word the error for a key given without '=': "missing value of" if listed here or
// known to fault_kind, otherwise "unknown". A new key needs its branch in parse_mouse as well as
// an entry here.
constexpr std::string_view VALUED_KEYS[] = {"iface",         "copies",
                                            "serial",        "dpi",
                                            "stages",        "poll",
                                            "idle",          "level",
                                            "charging",      "threshold",
                                            "brightness",    "firmware",
                                            "device-serial", "device-serial-hex",
                                            "chaos",         "serial-hex",
                                            "answer-time",   "scroll-mode",
                                            "scroll-acceleration", "smart-reel",
                                            "notify-iface"};

// Longest answer time a mouse may be given: 10 s.
constexpr unsigned long MAX_ANSWER_US = 10000000;

std::pair<std::uint16_t, std::uint16_t> parse_ids(std::string_view text) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos) throw Fail{fmt::format("bad VID:PID '{}'", text)};
    auto vid = text.substr(0, colon);
    auto pid = text.substr(colon + 1);
    // One to four hex digits on each side, so "1:2a" means 0x0001 and 0x002a. A second colon ends
    // up in the product part and fails there as a non-digit.
    if (vid.empty() || pid.empty() || vid.size() > 4 || pid.size() > 4) {
        throw Fail{fmt::format("bad VID:PID '{}'", text)};
    }
    return {static_cast<std::uint16_t>(parse_hex(vid, 4, "VID:PID")),
            static_cast<std::uint16_t>(parse_hex(pid, 4, "VID:PID"))};
}

DpiPair parse_dpi(std::string_view text) {
    auto x = text.find('x');
    if (x == std::string_view::npos) {
        // A single number sets both axes: "800" is 800 by 800, the same as "800x800".
        auto v = static_cast<std::uint16_t>(parse_decimal(text, 0xffff, "DPI"));
        return {v, v};
    }
    return {static_cast<std::uint16_t>(parse_decimal(text.substr(0, x), 0xffff, "DPI")),
            static_cast<std::uint16_t>(parse_decimal(text.substr(x + 1), 0xffff, "DPI"))};
}

// "2:800x900/1600" makes stage 2 active and stores {800, 900} and {1600, 1600}. Nothing compares
// the active number with the number of stages, and "1:" gives an empty list.
void parse_stages(std::string_view text, MouseState& state) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        throw Fail{fmt::format("bad stages '{}' (ACTIVE:XxY/XxY/...)", text)};
    }
    state.active_stage = parse_byte(text.substr(0, colon), "active stage");
    state.stages.clear();
    std::string_view rest = text.substr(colon + 1);
    while (!rest.empty()) {
        auto slash = rest.find('/');
        // Without a slash, find returns npos and substr takes all that is left, which is the last
        // stage.
        state.stages.push_back(parse_dpi(rest.substr(0, slash)));
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
        // Refuses a trailing slash, which the loop condition would otherwise let pass. An empty
        // stage in the middle, as in "1:800//900", already fails in parse_dpi.
        if (rest.empty()) throw Fail{fmt::format("bad stages '{}'", text)};
    }
    if (state.stages.size() > MAX_STAGES) {
        throw Fail{fmt::format("at most {} stages fit in an answer", MAX_STAGES)};
    }
}

int parse_errno(std::string_view text) {
    for (const auto& e : ERRNO_NAMES) {
        if (text == e.name) return e.value;
    }
    // Anything that is no listed name must be a decimal number, so errnos missing from the table
    // can still be given. Names match in capitals only.
    return static_cast<int>(parse_decimal(text, 4095, "errno"));
}

Selector parse_selector(std::string_view text) {
    Selector s;
    auto colon = text.find(':');
    auto dash = text.find('-');
    // The colon decides first: "07:80" is a command in hex, "2-5" a range and "3" a single
    // exchange, both in decimal.
    if (colon == std::string_view::npos && dash != std::string_view::npos) {
        s.kind = Selector::Kind::Range;
        s.nth = static_cast<unsigned>(parse_decimal(text.substr(0, dash), 1000000, "exchange number"));
        s.last = static_cast<unsigned>(parse_decimal(text.substr(dash + 1), 1000000, "exchange number"));
        if (s.nth == 0) throw Fail{"exchange numbers start at 1"};
        // Both ends belong to the range, so "5-5" is valid and selects one exchange, while "5-2"
        // is refused.
        if (s.last < s.nth) throw Fail{fmt::format("empty exchange range '{}'", text)};
    } else if (colon == std::string_view::npos) {
        s.kind = Selector::Kind::Nth;
        s.nth = static_cast<unsigned>(parse_decimal(text, 1000000, "exchange number"));
        if (s.nth == 0) throw Fail{"exchange numbers start at 1"};
    } else {
        s.kind = Selector::Kind::Command;
        s.command_class = static_cast<std::uint8_t>(parse_hex(text.substr(0, colon), 2, "selector"));
        s.command_id = static_cast<std::uint8_t>(parse_hex(text.substr(colon + 1), 2, "selector"));
    }
    return s;
}

// Serves two purposes: it maps a key to its kind, and parse_mouse also uses it to tell whether a
// key names a fault at all.
std::optional<Fault::Kind> fault_kind(std::string_view key) {
    using K = Fault::Kind;
    static const std::pair<std::string_view, K> kinds[] = {
        {"write-errno", K::WriteErrno}, {"read-errno", K::ReadErrno},
        {"partial-write", K::PartialWrite}, {"answer-len", K::AnswerLen},
        {"status", K::Status}, {"class", K::Class}, {"cmd", K::Cmd}, {"seq", K::Seq},
        {"raw", K::Raw}, {"answer", K::Answer}, {"answer-time", K::AnswerTime},
        {"unready", K::Unready}, {"stale", K::Stale}, {"busy", K::Busy},
    };
    for (const auto& [name, kind] : kinds) {
        if (key == name) return kind;
    }
    return std::nullopt;
}

Fault parse_fault(Fault::Kind kind, std::string_view value) {
    Fault f{kind, 0, {}, {}};
    // The selector is cut off before the value is parsed: "03@2" becomes the value 03 for exchange
    // 2. Without an '@' the selector keeps its default.
    if (auto at = value.rfind('@'); at != std::string_view::npos) {
        f.when = parse_selector(value.substr(at + 1));
        value = value.substr(0, at);
    }
    using K = Fault::Kind;
    switch (kind) {
        case K::WriteErrno:
        case K::ReadErrno: f.value = parse_errno(value); break;
        case K::PartialWrite:
        case K::AnswerLen: f.value = static_cast<long>(parse_decimal(value, 4096, "length")); break;
        case K::Status:
        case K::Class:
        case K::Cmd: f.value = static_cast<long>(parse_hex(value, 2, "byte")); break;
        case K::Seq: f.value = static_cast<long>(parse_hex(value, 4, "sequence")); break;
        // This limit and the 80 below protect Mouse::read_feature, which copies the bytes without
        // checking: 90 fill the wire buffer after the report id, 80 fill the arguments.
        case K::Raw: f.bytes = parse_hex_bytes(value, 90, "raw answer"); break;
        case K::Answer: f.bytes = parse_hex_bytes(value, 80, "answer arguments"); break;
        case K::AnswerTime:
            f.value = static_cast<long>(parse_decimal(value, MAX_ANSWER_US, "answer time"));
            break;
        case K::Busy: f.value = static_cast<long>(parse_decimal(value, 1000000, "count")); break;
        case K::Unready:
        case K::Stale:
            if (!value.empty()) throw Fail{"takes no value, only a selector"};
            break;
    }
    return f;
}

// Keeps empty parts, so "a,,b" gives three, and returns at least one part even for empty text.
// That is why callers may use items[0] unchecked; parse_mouse and parse_hid then refuse an empty
// option as unknown.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = text.find(sep);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text = text.substr(at + 1);
    }
}

/// "@N" (after the Nth exchange) or "@MSms" (MS milliseconds after the start) at the end of
/// an event's value; nothing: at once.
void parse_when(std::string_view text, MouseEvent& event) {
    if (text.empty()) return;
    // The suffix alone tells the units apart: "500ms" is a delay, "500" an exchange number. It has
    // to be tested first, as the decimal parser would refuse the letters.
    if (text.ends_with("ms")) {
        event.ms = static_cast<unsigned>(parse_decimal(text.substr(0, text.size() - 2), 3600000, "delay"));
        return;
    }
    event.exchange = static_cast<unsigned>(parse_decimal(text, 1000000, "exchange number"));
    // Zero has to stay free, because parse_mouse takes exchange 0 together with ms 0 to mean that
    // no time was given.
    if (event.exchange == 0) throw Fail{"exchange numbers start at 1"};
}

/// notify=HEX[*COUNT][@WHEN]: the report as read from a hidraw node, report id first.
MouseEvent parse_notify(std::string_view value) {
    MouseEvent event{MouseEvent::Kind::Notify, {}};
    // The parts come off from the right: "0102*3@5" first loses "@5", then "*3", and leaves the
    // bytes 01 02. Looking for '*' first would hand "3@5" to the count parser.
    if (auto at = value.find('@'); at != std::string_view::npos) {
        parse_when(value.substr(at + 1), event);
        value = value.substr(0, at);
    }
    if (auto star = value.find('*'); star != std::string_view::npos) {
        event.count = static_cast<unsigned>(parse_decimal(value.substr(star + 1), 10000000, "count"));
        if (event.count == 0) throw Fail{"a notification is sent at least once"};
        value = value.substr(0, star);
    }
    event.bytes = parse_hex_bytes(value, 64, "notification");
    // Needed because parse_hex_bytes accepts empty text, as in "notify=" or "notify=*3".
    if (event.bytes.empty()) throw Fail{"a notification has at least one byte"};
    return event;
}

void set_device_serial(MouseState& state, std::string_view text) {
    // Clears the field first so that no tail of a longer earlier serial remains. The loop below
    // does not check the length: callers must pass no more bytes than the field holds.
    state.device_serial.fill(0);
    for (std::size_t i = 0; i < text.size(); ++i) state.device_serial[i] = static_cast<std::uint8_t>(text[i]);
}

MouseOptions parse_mouse(std::string_view spec, std::size_t position) {
    auto items = split(spec, ',');
    MouseOptions m;
    std::tie(m.vid, m.pid) = parse_ids(items[0]);
    // Starting values come before the option loop, so any option the user gives replaces them. The
    // default serial is far shorter than the field: "SIM", four hex digits, a dash and the
    // position.
    set_device_serial(m.state, default_serial(m.pid, position));
    m.state.brightness.fill(255);
    // A known model sits on the interface it is driven through.
    const auto* model = orlix::hid::find_spec(m.vid, m.pid);
    // A negative interface in the model leaves the default of MouseOptions in place; an iface=
    // option overrides either.
    if (model != nullptr && model->interface >= 0) m.interface = model->interface;
    bool stages_given = false;
    // Options apply from left to right: a repeated setting replaces the earlier one, while faults
    // and events pile up in their lists.
    for (std::size_t i = 1; i < items.size(); ++i) {
        std::string_view item = items[i];
        auto eq = item.find('=');
        std::string_view key = item.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view{} : item.substr(eq + 1);
        // Tells "serial", which lacks its value, from "serial=", which has an empty one; value is
        // empty in both cases.
        bool flag = eq == std::string_view::npos;
        // Faults without a value: the name alone, or with a selector after '@'.
        if (const auto bare = key.substr(0, key.find('@')); flag && (bare == "unready" || bare == "stale")) {
            // The dereference is sound because both names are in the table of fault_kind. What
            // follows the name, either nothing or "@3", goes on as the value, and parse_fault
            // takes the selector from it.
            m.faults.push_back(parse_fault(*fault_kind(bare), key.substr(bare.size())));
            continue;
        }
        if (const auto bare = key.substr(0, key.find('@')); flag && bare == "unplug") {
            MouseEvent event{MouseEvent::Kind::Unplug, {}};
            if (bare.size() < key.size()) {
                parse_when(key.substr(bare.size() + 1), event);
                // Catches "unplug@" and "unplug@0ms", which leave both fields at zero. Plain
                // "unplug" skips this check and takes effect at once.
                if (event.exchange == 0 && event.ms == 0) throw Fail{"bad unplug time"};
            }
            m.events.push_back(std::move(event));
            continue;
        }
        if (key == "notify" && flag) {
            // -1 means "choose after the loop", since iface= may still follow. A number already
            // set by notify-iface= is kept.
            if (!m.notify_interface) m.notify_interface = -1;
            continue;
        }
        if (key == "field-time") {
            if (!flag) throw Fail{"mouse option 'field-time' takes no value"};
            if (model == nullptr) throw Fail{"field-time needs a catalogued model"};
            // Stored as an ordinary answer-time fault. As the last matching fault wins in Mouse, a
            // later answer-time= overrides it, or with a selector only for the exchanges it names.
            m.faults.push_back(Fault{Fault::Kind::AnswerTime, static_cast<long>(model->response_delay.count()), {}, {}});
            continue;
        }
        if (key == "no-serial" || key == "deny-open") {
            if (!flag) throw Fail{fmt::format("mouse option '{}' takes no value", key)};
            if (key == "no-serial") {
                m.serial = std::string();
            } else {
                m.deny_open = true;
            }
            continue;
        }
        // The options that are valid without a value have all continued by now, so one without '='
        // is an error here; only the wording is still open.
        if (flag) {
            throw Fail{fmt::format("{} mouse option '{}'",
                                   fault_kind(key) || std::find(std::begin(VALUED_KEYS), std::end(VALUED_KEYS), key) != std::end(VALUED_KEYS)
                                       ? "missing value of"
                                       : "unknown",
                                   key)};
        }
        if (auto kind = fault_kind(key)) {
            m.faults.push_back(parse_fault(*kind, value));
        } else if (key == "notify") {
            m.events.push_back(parse_notify(value));
            // A notification implies its node, so notify=HEX works without a separate notify.
            if (!m.notify_interface) m.notify_interface = -1;
        } else if (key == "notify-iface") {
            m.notify_interface = static_cast<int>(parse_decimal(value, 255, "interface number"));
        } else if (key == "chaos") {
            m.chaos = parse_decimal(value, ~0UL, "chaos seed");
        } else if (key == "iface") {
            m.interface = static_cast<int>(parse_decimal(value, 255, "interface number"));
        } else if (key == "copies") {
            m.copies = static_cast<unsigned>(parse_decimal(value, MAX_RECORDS, "copies"));
            if (m.copies == 0) throw Fail{"copies must be at least 1"};
        } else if (key == "serial") {
            m.serial = parse_text(value, "serial");
        } else if (key == "serial-hex") {
            m.serial = parse_serial_hex(value);
        } else if (key == "dpi") {
            m.state.dpi = parse_dpi(value);
        } else if (key == "stages") {
            parse_stages(value, m.state);
            stages_given = true;
        } else if (key == "poll") {
            auto hz = parse_decimal(value, 0xffff, "polling rate");
            // The rate must be in POLL_RATES: Mouse looks its code up there when asked, and would
            // find none for a rate like 300.
            if (std::none_of(POLL_RATES.begin(), POLL_RATES.end(),
                             [&](const PollRate& r) { return r.hz == hz; })) {
                throw Fail{fmt::format(
                    "bad polling rate '{}' (125, 250, 500, 1000, 2000, 4000 or 8000)", value)};
            }
            m.state.poll_hz = static_cast<std::uint16_t>(hz);
        } else if (key == "idle") {
            m.state.idle_seconds = static_cast<std::uint16_t>(parse_decimal(value, 0xffff, "idle seconds"));
        } else if (key == "level") {
            m.state.battery_level = parse_byte(value, "battery level");
        } else if (key == "charging") {
            m.state.charging = parse_byte(value, "charging byte");
        } else if (key == "threshold") {
            m.state.low_threshold = parse_byte(value, "threshold");
        } else if (key == "scroll-mode") {
            m.state.scroll.mode = parse_byte(value, "scroll mode");
        } else if (key == "scroll-acceleration") {
            m.state.scroll.acceleration = parse_byte(value, "scroll acceleration");
        } else if (key == "smart-reel") {
            m.state.scroll.smart_reel = parse_byte(value, "smart reel");
        } else if (key == "brightness") {
            m.state.brightness.fill(parse_byte(value, "brightness"));
            // The dock follows the zones, so brightness=40 makes its brightness read command
            // return 40 too.
            m.state.dock_brightness = m.state.brightness[0];
        } else if (key == "firmware") {
            auto dot = value.find('.');
            if (dot == std::string_view::npos) throw Fail{fmt::format("bad firmware '{}' (MAJ.MIN)", value)};
            m.state.firmware_major = static_cast<std::uint8_t>(parse_decimal(value.substr(0, dot), 255, "firmware"));
            // Splitting at the first dot leaves "2.3" here for "1.2.3", which the decimal parser
            // refuses.
            m.state.firmware_minor = static_cast<std::uint8_t>(parse_decimal(value.substr(dot + 1), 255, "firmware"));
        } else if (key == "device-serial") {
            // The check must come before the call, as set_device_serial writes each byte it is
            // given.
            if (value.size() > m.state.device_serial.size()) throw Fail{"device-serial holds at most 22 bytes"};
            set_device_serial(m.state, value);
        } else if (key == "device-serial-hex") {
            // Unlike serial-hex=, any byte value is allowed, including 00, because this serial
            // goes into an answer and not into a uevent line.
            auto bytes = parse_hex_bytes(value, m.state.device_serial.size(), "device-serial-hex");
            m.state.device_serial.fill(0);
            std::copy(bytes.begin(), bytes.end(), m.state.device_serial.begin());
        } else {
            throw Fail{fmt::format("unknown mouse option '{}'", key)};
        }
    }
    // These checks wait until all options are read, because iface=, copies= and notify-iface= may
    // come in any order.
    if (m.notify_interface) {
        if (m.copies != 1) throw Fail{"a mouse with a notification node has one copy"};
        // By default the node after the mouse's own interface.
        if (*m.notify_interface < 0) m.notify_interface = (m.interface + 1) % 256;
        if (*m.notify_interface == m.interface) {
            throw Fail{"the notification node needs an interface of its own"};
        }
    }
    // Only the default list is cut, dropping stages from its end. A list given with stages= stays
    // as it is, even if longer than the model's maximum, so that case can be simulated on purpose.
    if (!stages_given) {
        // A model keeps no more stages than it can hold.
        if (model && model->dpi && m.state.stages.size() > model->dpi->max_stages) {
            m.state.stages.resize(model->dpi->max_stages);
        }
    }
    return m;
}

HidOptions parse_hid(std::string_view spec) {
    auto items = split(spec, ',');
    HidOptions h;
    std::tie(h.vid, h.pid) = parse_ids(items[0]);
    for (std::size_t i = 1; i < items.size(); ++i) {
        auto eq = items[i].find('=');
        std::string_view key = items[i].substr(0, eq);
        // No HID option works without a value, so even a known name such as "iface" is reported as
        // unknown when '=' is missing.
        if (eq == std::string_view::npos) throw Fail{fmt::format("unknown HID option '{}'", key)};
        std::string_view value = items[i].substr(eq + 1);
        if (key == "iface") {
            h.interface = static_cast<int>(parse_decimal(value, 255, "interface number"));
        } else if (key == "serial") {
            h.serial = parse_text(value, "serial");
        } else if (key == "name") {
            h.name = parse_text(value, "name");
        } else {
            throw Fail{fmt::format("unknown HID option '{}'", key)};
        }
    }
    return h;
}

}  // namespace

// Exchange numbers count from 1, as Mouse raises its counter before it asks. A command selector
// ignores the number and matches each exchange with that class and id.
bool Selector::matches(unsigned exchange, std::uint8_t cls, std::uint8_t cmd) const {
    switch (kind) {
        case Kind::Every: return true;
        case Kind::Nth: return exchange == nth;
        case Kind::Range: return exchange >= nth && exchange <= last;
        case Kind::Command: return cls == command_class && cmd == command_id;
    }
    return false;
}

std::string default_serial(std::uint16_t pid, std::size_t position) {
    // Zero-padded to four digits: product 0xab at position 2 gives "SIM00ab-2". The position keeps
    // two mice of the same model apart.
    return fmt::format("SIM{:04x}-{}", pid, position);
}

std::optional<Config> parse_command_line(const std::vector<std::string>& args, UsageError& error) {
    Config config;
    // Declared outside the try block because the command is cut out of args from this index after
    // parsing.
    std::size_t i = 0;
    try {
        for (; i < args.size(); ++i) {
            std::string_view arg = args[i];
            if (arg == "--") {
                ++i;
                break;
            }
            if (arg == "--help" || arg == "-h") {
                config.help = true;
                // Returns at once, with no command required and later arguments unchecked. A
                // mistake before --help is still reported instead.
                return config;
            }
            // The first word without a leading dash starts the command, so "--" is needed only
            // when the command itself begins with one.
            if (arg.empty() || arg[0] != '-') break;
            std::string_view name = arg;
            std::optional<std::string_view> inline_value;
            // Splits at the first '=' only, so "--mouse=1:2,iface=1" keeps "1:2,iface=1" as its
            // value.
            if (auto eq = arg.find('='); eq != std::string_view::npos && arg.substr(0, 2) == "--") {
                name = arg.substr(0, eq);
                inline_value = arg.substr(eq + 1);
            }
            if (name != "--mouse" && name != "--hid" && name != "--report-log") {
                throw Fail{fmt::format("unknown option '{}' (see --help)", arg)};
            }
            std::string_view value;
            if (inline_value) {
                value = *inline_value;
            } else if (i + 1 < args.size()) {
                // Takes the next argument whatever it looks like, even "--", and moves i past it
                // so the loop does not read it again.
                value = args[++i];
            } else {
                throw Fail{fmt::format("option '{}' needs a value", name)};
            }
            // Counts device options, not nodes: after a first mouse with copies=3, the next device
            // has position 2. It must be taken before the push_back below.
            std::size_t position = config.mice.size() + config.hids.size() + 1;
            try {
                if (name == "--mouse") {
                    config.mice.push_back(parse_mouse(value, position));
                    // All copies refer to the same entry of config.mice and share its position;
                    // only the number of records grows.
                    for (unsigned c = 0; c < config.mice.back().copies; ++c) {
                        config.records.push_back({true, config.mice.size() - 1, position});
                    }
                    if (config.mice.back().notify_interface) {
                        // Placed right after the mouse's own record, so the two nodes are
                        // neighbours in the list. parse_mouse has made sure there is just one
                        // copy.
                        config.records.push_back({true, config.mice.size() - 1, position, true});
                    }
                } else if (name == "--hid") {
                    config.hids.push_back(parse_hid(value));
                    config.records.push_back({false, config.hids.size() - 1, position});
                } else {
                    if (value.empty()) throw Fail{"empty file name"};
                    config.report_log = std::string(value);
                }
            } catch (const Fail& f) {
                // Adds which option went wrong, so the user sees "--mouse 12: bad VID:PID '12'".
                // Thrown from inside this handler, the new Fail goes to the outer one.
                throw Fail{fmt::format("{} {}: {}", name, value, f.message)};
            }
            // Checked after each option, not once at the end, so the list can pass the limit by
            // the records of one option at most.
            if (config.records.size() > MAX_RECORDS) {
                throw Fail{fmt::format("at most {} devices", MAX_RECORDS)};
            }
        }
        // Also reached when "--" is the last argument, since i has then moved past the end.
        if (i >= args.size()) throw Fail{"no command given (see --help)"};
    } catch (const Fail& f) {
        error.message = f.message;
        return std::nullopt;
    }
    // i is at the first word of the command, with "--" already skipped. Everything from there on
    // is copied untouched, including words that look like options of this program.
    config.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return config;
}

}  // namespace orlix::sim
