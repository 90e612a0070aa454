#pragma once
// The command line of orlix-sim: the virtual devices to build and the command to run.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scroll.hpp"

namespace orlix::sim {

/// Which exchanges of a mouse a fault applies to.
struct Selector {
    enum class Kind { Every, Nth, Range, Command };
    Kind kind = Kind::Every;
    unsigned nth = 0;   ///< 1-based exchange number, for Kind::Nth; first of a Kind::Range
    unsigned last = 0;  ///< last exchange number of a Kind::Range
    std::uint8_t command_class = 0;
    std::uint8_t command_id = 0;

    bool matches(unsigned exchange, std::uint8_t cls, std::uint8_t cmd) const;
};

struct Fault {
    enum class Kind {
        WriteErrno,    ///< the SFEATURE ioctl fails with `value` as errno
        ReadErrno,     ///< the GFEATURE ioctl fails with `value` as errno
        PartialWrite,  ///< the SFEATURE ioctl returns `value`
        AnswerLen,     ///< the GFEATURE ioctl returns `value`
        Status,        ///< answer field overrides
        Class,
        Cmd,
        Seq,
        Raw,         ///< `bytes` are the whole 90-byte answer report
        Answer,      ///< `bytes` replace the answer's arguments from byte 0 on
        AnswerTime,  ///< the answer is ready `value` microseconds after the write
        Unready,     ///< every read gets the request back unprocessed, status 0x00
        Stale,       ///< the answer is one to another request (sequence one higher)
        Busy,        ///< the first `value` answers are status 0x01 with empty arguments
    };
    Kind kind;
    long value = 0;
    std::vector<std::uint8_t> bytes;
    Selector when;
};

struct DpiPair {
    std::uint16_t x;
    std::uint16_t y;
};

/// A polling rate with its code in each polling command set; 0 where the set has none.
struct PollRate {
    std::uint16_t hz;
    std::uint8_t standard;  ///< class 0x00, commands 0x05 / 0x85
    std::uint8_t hyper;     ///< class 0x00, commands 0x40 / 0xC0
};

inline constexpr std::array<PollRate, 7> POLL_RATES{{
    {125, 0x08, 0x40},
    {250, 0x00, 0x20},
    {500, 0x02, 0x10},
    {1000, 0x01, 0x08},
    {2000, 0x00, 0x04},
    {4000, 0x00, 0x02},
    {8000, 0x00, 0x01},
}};

/// What a mouse answers to reads; writes change it.
struct MouseState {
    DpiPair dpi{800, 800};
    std::uint8_t active_stage = 1;
    std::vector<DpiPair> stages{{800, 800}, {1600, 1600}, {3200, 3200}};
    std::uint16_t poll_hz = 1000;  ///< one of POLL_RATES, whichever command set wrote it
    std::uint16_t idle_seconds = 300;
    std::uint8_t battery_level = 217;
    std::uint8_t charging = 0;
    std::uint8_t low_threshold = 38;
    std::array<std::uint8_t, 256> brightness{};  ///< by LED id, for both per-LED command sets
    std::uint8_t dock_brightness = 255;          ///< the charging dock's
    /// Class 0x03 per-LED lighting, by LED id: on or off, colour and effect id.
    std::array<std::uint8_t, 256> led_state{};
    std::array<std::array<std::uint8_t, 3>, 256> led_color{};
    std::array<std::uint8_t, 256> led_effect{};
    std::uint8_t firmware_major = 1;
    std::uint8_t firmware_minor = 0;
    std::array<std::uint8_t, 22> device_serial{};
    ScrollWheel scroll;
};

/// Something that happens to a mouse during the run, at a time or after an exchange.
struct MouseEvent {
    enum class Kind {
        Notify,  ///< `bytes` arrive as an input report on the notification node, `count` times
        Unplug,  ///< the mouse is removed: its nodes go away and reads on them fail
    };
    Kind kind;
    std::vector<std::uint8_t> bytes;
    unsigned count = 1;
    /// When: after `exchange` exchanges have been answered, or else `ms` milliseconds after
    /// the start (0 and 0: at once).
    unsigned exchange = 0;
    unsigned ms = 0;
};

/// One --mouse option.
struct MouseOptions {
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    int interface = 0;
    unsigned copies = 1;
    std::optional<std::string> serial;  ///< enumerated serial; unset: the default one
    bool deny_open = false;
    MouseState state;
    std::vector<Fault> faults;
    std::optional<std::uint64_t> chaos;  ///< seed of a misbehaving mouse
    /// The interface of the notification node, a sibling of the mouse's node on the same USB
    /// device; unset: the mouse has none.
    std::optional<int> notify_interface;
    std::vector<MouseEvent> events;  ///< in command-line order
};

/// One --hid option: a device that is listed and can be opened, but speaks no protocol.
struct HidOptions {
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    int interface = 0;
    std::optional<std::string> serial;
    std::optional<std::string> name;
};

/// One enumerated record, in command-line order.
struct RecordRef {
    bool is_mouse;
    std::size_t index;     ///< into Config::mice or Config::hids
    std::size_t position;  ///< 1-based position of its option among all --mouse and --hid
    bool notify = false;   ///< the notification node of the mouse, not its own node
};

struct Config {
    std::vector<MouseOptions> mice;
    std::vector<HidOptions> hids;
    std::vector<RecordRef> records;  ///< one per hidraw node, in enumeration order
    std::optional<std::string> report_log;
    std::vector<std::string> command;
    bool help = false;
};

/// A usage error: the one-line message, without the program name.
struct UsageError {
    std::string message;
};

/// Parses argv[1..]; on error returns the message through `error`.
std::optional<Config> parse_command_line(const std::vector<std::string>& args, UsageError& error);

/// The serial a record lists by default: "SIM", the product id in hex, "-", its option's
/// 1-based position among the --mouse and --hid options.
std::string default_serial(std::uint16_t pid, std::size_t position);

extern const char* const USAGE;

}  // namespace orlix::sim
