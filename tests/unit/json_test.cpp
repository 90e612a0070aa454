// The JSON writer: string escaping byte by byte, separators, and documents whose values the
// virtual mouse cannot produce.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "documents.hpp"
#include "json.hpp"

using orlix::json::Writer;

namespace {

// Returns the complete JSON literal, since append_string writes the surrounding quotes too: empty
// text gives two quote characters.
std::string escaped(std::string_view text) {
    std::string out;
    orlix::json::append_string(out, text);
    return out;
}

TEST(JsonString, Escapes) {
    // Views, not C strings, because one row starts with a zero byte. Its explicit length of 3
    // keeps the bytes that a terminator would cut off.
    const struct {
        std::string_view text;
        std::string_view json;
    } cases[] = {
        {"", R"("")"},
        {"SIM007c-1", R"("SIM007c-1")"},
        {" ~", R"(" ~")"},
        {"\"\\/", R"("\"\\/")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string_view("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        // Each maximal ill-formed subpart becomes one U+FFFD.
        {"A\xFF"
         "B",
         "\"A\xEF\xBF\xBD"
         "B\""},
        {"\xE2\x82"
         "A",
         "\"\xEF\xBF\xBD"
         "A\""},
        {"\xE2\x82", "\"\xEF\xBF\xBD\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                                  // overlong
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // surrogate
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // > U+10FFFF
        {"\x80", "\"\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escaped(c.text), c.json) << testing::PrintToString(std::string(c.text));
    }
}

// Puts each byte value between two letters and reads the result back with an independent parser.
// From 0x80 upwards a byte followed by 'z' is never valid UTF-8, so one replacement character must
// stand in its place and the 'z' must survive.
TEST(JsonString, EveryByteParses) {
    for (int b = 0; b < 256; ++b) {
        const std::string text{'a', static_cast<char>(b), 'z'};
        // With exceptions switched off, a parse error yields a discarded value, which is_string()
        // then reports as false.
        const auto parsed = nlohmann::json::parse(escaped(text), nullptr, false);
        ASSERT_TRUE(parsed.is_string()) << "byte " << b;
        if (b < 0x80) {
            EXPECT_EQ(parsed.get<std::string>(), text) << "byte " << b;
        } else {
            EXPECT_EQ(parsed.get<std::string>(), "a\xEF\xBF\xBDz") << "byte " << b;
        }
    }
}

// Covers empty containers, a value after a key, and an object nested in an array, where a comma is
// wanted between siblings but not after an opening bracket.
TEST(JsonWriter, PlacesSeparators) {
    Writer w;
    w.begin_object().key("a").begin_array().end_array().key("b").begin_object().end_object();
    w.key("c").begin_array().number(-1).boolean(false).null().string("x").begin_object();
    w.key("d").number(65535).end_object().end_array().end_object();
    // finish() is called on an rvalue, so the writer is not used again. The document ends with a
    // line break.
    EXPECT_EQ(std::move(w).finish(), R"({"a":[],"b":{},"c":[-1,false,null,"x",{"d":65535}]})"
                                     "\n");
}

// Both devices point to the same catalogue entry, so front() needs a catalogue with at least one
// model. An interface of -1 is written as a number, not as null.
TEST(JsonListDocument, SerialAbsentIsNull) {
    const orlix::hid::DeviceSpec& model = orlix::hid::catalogue().front();
    const orlix::hid::SupportedDevice devices[] = {{std::nullopt, &model, -1, "/dev/hidraw0"},
                                                   {"\x01"
                                                    "\xFF",
                                                    &model, 3, "/dev/hidraw1"}};
    const auto doc = nlohmann::json::parse(orlix::documents::list(devices));
    ASSERT_EQ(doc.size(), 2U);
    EXPECT_TRUE(doc[0]["serial"].is_null());
    EXPECT_EQ(doc[0]["interface"], -1);
    // The control byte comes back unchanged from its escape, while the stray 0xFF has become
    // U+FFFD.
    EXPECT_EQ(doc[1]["serial"], "\x01\xEF\xBF\xBD");
    EXPECT_EQ(doc[1]["vendor_id"], model.vid);
    EXPECT_EQ(doc[1]["id"], fmt::format("{:04x}:{:04x}", model.vid, model.pid));
}

}  // namespace
