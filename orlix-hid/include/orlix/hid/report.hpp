#pragma once
// The 90-byte Razer feature report and its 91-byte wire form (report id + report).

#include <array>
#include <cstddef>
#include <cstdint>

namespace orlix::hid {

inline constexpr std::size_t REPORT_LEN = 90;
inline constexpr std::size_t WIRE_LEN = 91;
inline constexpr std::size_t ARGS_LEN = 80;

using WireBuffer = std::array<std::uint8_t, WIRE_LEN>;

struct Report {
    std::uint8_t status = 0;
    std::uint8_t transaction_id = 0;
    std::uint16_t sequence = 0;
    std::uint8_t protocol_type = 0;
    std::uint8_t data_size = 0;
    std::uint8_t command_class = 0;
    std::uint8_t command_id = 0;
    std::array<std::uint8_t, ARGS_LEN> arguments{};
    /// Not on the wire. In a request: how many leading argument bytes its answer repeats (the
    /// storage byte, an LED id: the target it names). An answer whose bytes differ there is one
    /// to another request. 0 in a decoded answer.
    std::uint8_t echoed = 0;

    /// A request with these four fields set and everything else zero.
    static constexpr Report request(std::uint8_t txn, std::uint8_t command_class,
                                    std::uint8_t command_id, std::uint8_t data_size) {
        Report r;
        r.transaction_id = txn;
        r.command_class = command_class;
        r.command_id = command_id;
        r.data_size = data_size;
        return r;
    }

    /// This request, with its answer bound to repeat the first `count` argument bytes.
    constexpr Report echoing(std::uint8_t count) const {
        Report r = *this;
        r.echoed = count;
        return r;
    }

    friend bool operator==(const Report&, const Report&) = default;
};

/// XOR of report bytes 2..87 (sequence through the last argument byte).
std::uint8_t checksum(const Report& report);

/// The 91 bytes handed to hid_send_feature_report: id 0x00, the report, checksum, reserved 0x00.
WireBuffer encode(const Report& report);

/// Reads a report back from `len` bytes (90: report only, 91: id byte first). Nothing is checked.
Report decode(const std::uint8_t* bytes, std::size_t len);

}  // namespace orlix::hid
