/*
 * Converts a Report to and from its bytes on the wire. Encoding leaves a zero byte in front, which
 * decode skips when len is WIRE_LEN, so a field that encode writes at offset n is read back at n -
 * 1.
 */
#include "orlix/hid/report.hpp"

namespace orlix::hid {

// Starts at the sequence and runs through the last argument, so status and transaction_id can
// change without altering the result.
std::uint8_t checksum(const Report& r) {
    std::uint8_t sum = static_cast<std::uint8_t>(r.sequence >> 8) ^
                       static_cast<std::uint8_t>(r.sequence & 0xff) ^ r.protocol_type ^
                       r.data_size ^ r.command_class ^ r.command_id;
    for (std::uint8_t b : r.arguments) sum ^= b;
    return sum;
}

WireBuffer encode(const Report& r) {
    WireBuffer buf{};
    buf[1] = r.status;
    buf[2] = r.transaction_id;
    buf[3] = static_cast<std::uint8_t>(r.sequence >> 8);
    buf[4] = static_cast<std::uint8_t>(r.sequence & 0xff);
    buf[5] = r.protocol_type;
    buf[6] = r.data_size;
    buf[7] = r.command_class;
    buf[8] = r.command_id;
    for (std::size_t i = 0; i < ARGS_LEN; ++i) buf[9 + i] = r.arguments[i];
    buf[89] = checksum(r);
    return buf;
}

Report decode(const std::uint8_t* bytes, std::size_t len) {
    const std::uint8_t* p = bytes + (len == WIRE_LEN ? 1 : 0);
    Report r;
    r.status = p[0];
    r.transaction_id = p[1];
    // High byte first: 0x12 then 0x34 gives 0x1234.
    r.sequence = static_cast<std::uint16_t>((p[2] << 8) | p[3]);
    r.protocol_type = p[4];
    r.data_size = p[5];
    r.command_class = p[6];
    r.command_id = p[7];
    for (std::size_t i = 0; i < ARGS_LEN; ++i) r.arguments[i] = p[8 + i];
    return r;
}

}  // namespace orlix::hid
