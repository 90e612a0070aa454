/*
 * Reads and writes the three scroll settings of a mouse: wheel mode, acceleration and smart reel.
 * The request builders need just a DeviceSpec and do no I/O; the functions that take a
 * DeviceHandle pass the built request to transact and turn the answer into a value or a Status. A
 * model whose spec has no scroll entry is refused while building, before anything is sent.
 */
#include "orlix/hid/scroll.hpp"

#include <array>

namespace orlix::hid {

namespace {

constexpr std::uint8_t CLASS_MISC = 0x02;
// Argument byte 0 of every scroll request selects the stored setting.
constexpr std::uint8_t STORAGE = 0x01;
// Two argument bytes count, the storage byte and the value; a read declares the same two.
constexpr std::uint8_t DATA_SIZE = 0x02;

/// The command ids of one setting; a read is its write with the high bit set.
struct ScrollWire {
    std::uint8_t set_command;
    std::uint8_t get_command;
};

/// Indexed by ScrollSetting.
constexpr std::array<ScrollWire, 3> MOTOR_WIRES{{
    {0x14, 0x94},  // mode: 0 tactile, 1 free spin
    {0x16, 0x96},  // acceleration: 0 off, 1 on
    {0x17, 0x97},  // smart reel: 0 off, 1 on
}};

// The result refers to a constant table, so it stays valid for the whole run. With no default
// case, a compiler that warns about unhandled enumerators can point here when a command set is
// added.
constexpr const ScrollWire& wire_of(ScrollCommands commands, ScrollSetting setting) {
    switch (commands) {
        case ScrollCommands::Motor:
            break;
    }
    // The index is not checked, so the enumerators must keep the order of the table rows and start
    // at zero.
    return MOTOR_WIRES[static_cast<std::size_t>(setting)];
}

constexpr std::uint8_t FREE_SPIN = 0x01;

// The value sits in argument byte 1, after the storage byte, in writes and in read answers.
constexpr std::size_t VALUE_AT = 1;

// Reduces a write to success or its error; the contents of the answer are dropped.
Status send(const DeviceHandle& handle, const Result<Report>& request) {
    if (!request) return request.error();
    auto answer = transact(handle, *request);
    if (!answer) return std::move(answer).error();
    return {};
}

Result<Report> fetch(const DeviceHandle& handle, ScrollSetting setting) {
    const auto request = get_scroll_request(handle.spec(), setting);
    if (!request) return request.error();
    return transact(handle, *request);
}

}  // namespace

Result<Report> get_scroll_request(const DeviceSpec& spec, ScrollSetting setting) {
    if (!spec.scroll) return DeviceError::command_not_supported();
    const ScrollWire& wire = wire_of(spec.scroll->commands, setting);
    Report r = Report::request(spec.scroll->txn, CLASS_MISC, wire.get_command, DATA_SIZE);
    // transact compares this byte with the first argument of the answer, and a difference makes
    // the answer stale and the exchange run again.
    r.arguments[0] = STORAGE;
    // The answer repeats the storage byte.
    return r.echoing(1);
}

// For example, switching smart reel on gives command 0x17 with arguments 01 01, and switching it
// off gives 01 00.
Result<Report> set_scroll_request(const DeviceSpec& spec, ScrollSetting setting, bool on) {
    if (!spec.scroll) return DeviceError::command_not_supported();
    const ScrollWire& wire = wire_of(spec.scroll->commands, setting);
    Report r = Report::request(spec.scroll->txn, CLASS_MISC, wire.set_command, DATA_SIZE);
    r.arguments[0] = STORAGE;
    r.arguments[VALUE_AT] = on ? 0x01 : 0x00;
    return r;
}

// A value other than 0 or 1 becomes an error, unlike in read_scroll_switch, where any nonzero byte
// counts as on.
Result<ScrollMode> read_scroll_mode(const Report& answer) {
    switch (answer.arguments[VALUE_AT]) {
        case 0x00:
            return ScrollMode::Tactile;
        case FREE_SPIN:
            return ScrollMode::FreeSpin;
        default:
            return DeviceError::invalid_argument("device returned unknown scroll mode");
    }
}

bool read_scroll_switch(const Report& answer) {
    return answer.arguments[VALUE_AT] != 0x00;
}

// Runs three exchanges in turn and stops at the first error, so the caller gets all three settings
// or none. An unknown mode ends the call before acceleration is asked for.
Result<ScrollSettings> get_scroll(const DeviceHandle& handle) {
    auto mode_answer = fetch(handle, ScrollSetting::Mode);
    if (!mode_answer) return std::move(mode_answer).error();
    auto mode = read_scroll_mode(*mode_answer);
    if (!mode) return std::move(mode).error();
    auto acceleration = fetch(handle, ScrollSetting::Acceleration);
    if (!acceleration) return std::move(acceleration).error();
    auto smart_reel = fetch(handle, ScrollSetting::SmartReel);
    if (!smart_reel) return std::move(smart_reel).error();
    return ScrollSettings{*mode, read_scroll_switch(*acceleration),
                          read_scroll_switch(*smart_reel)};
}

Status set_scroll_mode(const DeviceHandle& handle, ScrollMode mode) {
    // Free spin is sent as the "on" value 1, the same code that read_scroll_mode maps back to
    // FreeSpin.
    return send(handle, set_scroll_request(handle.spec(), ScrollSetting::Mode,
                                           mode == ScrollMode::FreeSpin));
}

Status set_scroll_acceleration(const DeviceHandle& handle, bool on) {
    return send(handle, set_scroll_request(handle.spec(), ScrollSetting::Acceleration, on));
}

Status set_smart_reel(const DeviceHandle& handle, bool on) {
    return send(handle, set_scroll_request(handle.spec(), ScrollSetting::SmartReel, on));
}

}  // namespace orlix::hid
