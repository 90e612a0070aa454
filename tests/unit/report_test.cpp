/*
 * Pins the wire form of a HID report: byte 0 of the buffer is the report id, and the 90-byte
 * report follows it. The tests build a Report, encode it and compare bytes, or decode the buffer
 * and compare the result with the original. Offsets count from the id byte, so arguments[0] lands
 * at 9 and arguments[79] at 88, just before the checksum at 89.
 */
#include <gtest/gtest.h>

#include "orlix/hid/report.hpp"

using namespace orlix::hid;

TEST(Report, EncodesTheDpiReadExample) {
    Report r = Report::request(0x1f, 0x04, 0x85, 0x07);
    r.arguments[0] = 0x01;
    const WireBuffer w = encode(r);
    const std::uint8_t head[] = {0x00, 0x00, 0x1f, 0x00, 0x00, 0x00, 0x07, 0x04, 0x85, 0x01};
    for (std::size_t i = 0; i < sizeof head; ++i) EXPECT_EQ(w[i], head[i]) << "offset " << i;
    for (std::size_t i = 10; i <= 88; ++i) EXPECT_EQ(w[i], 0) << "offset " << i;
    // XOR of the non-zero bytes from offset 3 to 88: 0x07 ^ 0x04 ^ 0x85 ^ 0x01 = 0x87.
    EXPECT_EQ(w[89], 0x87);
    EXPECT_EQ(w[90], 0x00);
}

TEST(Report, ChecksumCoversSequenceThroughLastArgumentOnly) {
    const Report empty = Report::request(0xff, 0x0f, 0x84, 0x00);
    EXPECT_EQ(encode(empty)[89], 0x0f ^ 0x84);

    Report r = Report::request(0x3f, 0x00, 0x82, 0x16);
    const std::uint8_t base = encode(r)[89];
    Report other = r;
    other.status = 0x02;
    other.transaction_id = 0x1f;
    EXPECT_EQ(encode(other)[89], base) << "status and transaction id are outside the checksum";
    other = r;
    other.arguments[79] = 0x5a;  // beyond data_size, still covered
    EXPECT_EQ(encode(other)[89], base ^ 0x5a);
    other = r;
    other.sequence = 0x0102;
    EXPECT_EQ(encode(other)[89], base ^ 0x01 ^ 0x02);
    EXPECT_EQ(encode(r.echoing(2)), encode(r)) << "what the answer must repeat is not sent";
}

TEST(Report, SequenceIsBigEndianAndRoundTrips) {
    Report r = Report::request(0x1f, 0x04, 0x86, 0x26);
    r.sequence = 0x0102;
    r.status = 0x02;
    r.protocol_type = 0x07;
    r.arguments[0] = 0x01;
    r.arguments[79] = 0xee;
    const WireBuffer w = encode(r);
    EXPECT_EQ(w[3], 0x01);
    EXPECT_EQ(w[4], 0x02);
    EXPECT_EQ(decode(w.data(), 91), r) << "91 bytes: the id byte is skipped";
    EXPECT_EQ(decode(w.data() + 1, 90), r) << "90 bytes: the report alone";
}

TEST(Report, DecodeIgnoresAWrongChecksum) {
    Report r = Report::request(0x1f, 0x00, 0x81, 0x02);
    WireBuffer w = encode(r);
    // Flipping all bits gives a mismatch whatever the checksum was.
    w[89] ^= 0xff;
    w[90] = 0x33;
    EXPECT_EQ(decode(w.data(), 91), r);
}
