/*
 * Checks the text parsers for colours and stages and the lookup of a lighting zone by name, mostly
 * through tables of input and expected result. A loop runs each row and expects either the value
 * or the exact error text, so rewording a message breaks these tests. Every result is asserted to
 * be a success or a failure before its value or error is used in a row's checks. The zone tests
 * take real entries from the device catalogue and depend on the zones those entries list.
 */
#include <gtest/gtest.h>

#include "lighting.hpp"
#include "orlix/hid/catalogue.hpp"
#include "values.hpp"

using namespace orlix;

namespace {

// An engaged value means the text must parse, and error is then ignored; with an empty value,
// error must match exactly.
struct Outcome {
    std::string text;
    std::optional<std::array<int, 3>> value;  ///< rgb, or x,y in [0],[1]
    std::string error = {};
};

}  // namespace

TEST(ParseColor, Table) {
    // Outer whitespace goes, U+3000 included, but inner spaces stay and fail as digits. Six hex
    // digits are read in pairs, each of which may carry a plus sign: "+f+f+f" gives 15, 15, 15.
    // The split literals near the end stop the hex escape from swallowing the zeros that follow
    // it.
    const Outcome cases[] = {
        {"#ff8000", {{255, 128, 0}}},
        {"ff8000", {{255, 128, 0}}},
        {"##FF8000", {{255, 128, 0}}},
        {" \tff8000\xe3\x80\x80", {{255, 128, 0}}},
        {"255,128,0", {{255, 128, 0}}},
        {"+255,+128,+0", {{255, 128, 0}}},
        {"#0,0,007", {{0, 0, 7}}},
        {"+f+f+f", {{15, 15, 15}}},
        {"255, 128, 0", {}, "invalid digit found in string"},
        {"1,2", {}, "expected r,g,b"},
        {"1,2,3,4", {}, "invalid digit found in string"},
        {"256,0,0", {}, "number too large to fit in target type"},
        {"0,0,99999999999999999999999", {}, "number too large to fit in target type"},
        {",0,0", {}, "cannot parse integer from empty string"},
        {"0,0,", {}, "cannot parse integer from empty string"},
        {"-1,0,0", {}, "invalid digit found in string"},
        {"+,0,0", {}, "invalid digit found in string"},
        {"fff", {}, "expected 6 hex digits or r,g,b; got fff"},
        {"#", {}, "expected 6 hex digits or r,g,b; got "},
        {"  #ab c  ", {}, "expected 6 hex digits or r,g,b; got ab c"},
        {"#12345g", {}, "invalid digit found in string"},
        {"-f0000", {}, "invalid digit found in string"},
        {"\xc3\xa9" "0000", {}, "invalid digit found in string"},  // 6 bytes, not 6 digits
        {"00\xe2\x82\xac" "0", {}, "invalid digit found in string"},
    };
    for (const auto& c : cases) {
        auto r = parse_color(c.text);
        if (c.value) {
            ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
            // The extra parentheses keep the macro from splitting its arguments at the commas
            // inside the braces.
            EXPECT_EQ((std::array<int, 3>{r->r, r->g, r->b}), *c.value) << c.text;
        } else {
            ASSERT_FALSE(r.ok()) << c.text;
            EXPECT_EQ(r.error().message, c.error) << c.text;
            EXPECT_TRUE(r.error().causes.empty());
        }
    }
}

TEST(ParseStage, Table) {
    // A single number sets both axes, so "800" gives 800 by 800. The limit is 65535 per axis, and
    // zero is accepted. In "400x400x400" the failure is a bad digit, not a wrong count.
    const Outcome cases[] = {
        {" 400X400 ", {{400, 400, 0}}},
        {"400,400", {{400, 400, 0}}},
        {"800", {{800, 800, 0}}},
        {"800x1600", {{800, 1600, 0}}},
        {"+800x+1600", {{800, 1600, 0}}},
        {"0x0", {{0, 0, 0}}},
        {"400 x 400", {}, "invalid digit found in string"},
        {"x400", {}, "cannot parse integer from empty string"},
        {"400x", {}, "cannot parse integer from empty string"},
        {"", {}, "cannot parse integer from empty string"},
        {"400x400x400", {}, "invalid digit found in string"},
        {"65536", {}, "number too large to fit in target type"},
        {"800x65536", {}, "number too large to fit in target type"},
        {"-800", {}, "invalid digit found in string"},
        {"+", {}, "invalid digit found in string"},
    };
    for (const auto& c : cases) {
        auto r = parse_stage(c.text);
        if (c.value) {
            ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
            // The third element of a row is filler and is not compared.
            EXPECT_EQ(r->x, (*c.value)[0]) << c.text;
            EXPECT_EQ(r->y, (*c.value)[1]) << c.text;
        } else {
            ASSERT_FALSE(r.ok()) << c.text;
            EXPECT_EQ(r.error().message, c.error) << c.text;
        }
    }
}

TEST(ResolveZone, ExactLengthAsciiFolding) {
    const hid::DeviceSpec* basilisk = hid::find_spec(0x1532, 0x0064);  // Logo, Scroll
    const hid::DeviceSpec* unlit = hid::find_spec(0x1532, 0x0013);   // no lighting
    // A fatal assertion, because the specs are dereferenced below.
    ASSERT_NE(basilisk, nullptr);
    ASSERT_NE(unlit, nullptr);
    // An empty second string marks a name that must be refused. Prefixes, longer names and
    // trailing spaces do not match, and neither does a non-ASCII letter.
    const std::pair<std::string, std::string> cases[] = {
        {"LOGO", "Logo"},   {"logo", "Logo"},  {"Logo", "Logo"},
        {"sCrOlL", "Scroll"}, {"log", ""},     {"Logos", ""},
        {"logo ", ""},      {"", ""},          {"200", ""},
        {"LOG\xc3\x93", ""},
    };
    for (const auto& [name, zone] : cases) {
        auto r = resolve_zone(*basilisk, name);
        if (!zone.empty()) {
            ASSERT_TRUE(r.ok()) << name;
            EXPECT_EQ((*r)->name, zone);
        } else {
            ASSERT_FALSE(r.ok()) << name;
            // The message repeats the name as given, with its case and spaces unchanged.
            EXPECT_EQ(r.error().message, "unknown zone " + name);
        }
    }
    // The name is a valid zone elsewhere, yet the error is about the device, not the name.
    auto none = resolve_zone(*unlit, "logo");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message, "device has no lighting");
}

TEST(ResolveZone, DefaultNameFallsBackToTheFirstZone) {
    const hid::DeviceSpec* basilisk = hid::find_spec(0x1532, 0x0064);  // Logo, Scroll
    const hid::DeviceSpec* trinity = hid::find_spec(0x1532, 0x0067);   // Matrix
    const hid::DeviceSpec* unlit = hid::find_spec(0x1532, 0x0013);   // no lighting
    ASSERT_NE(basilisk, nullptr);
    ASSERT_NE(trinity, nullptr);
    ASSERT_NE(unlit, nullptr);
    struct Case {
        const hid::DeviceSpec* spec;
        std::string name;
        bool typed;
        std::string result;  ///< zone name, or the error message
    };
    // The two trinity rows for "logo" differ only in typed: a default name falls back to Matrix,
    // while a typed one is an error.
    const Case cases[] = {
        {basilisk, "logo", false, "Logo"},
        {basilisk, "scroll", false, "Scroll"},
        {trinity, "logo", false, "Matrix"},
        {trinity, "logo", true, "unknown zone logo"},
        {trinity, "matrix", true, "Matrix"},
        {unlit, "logo", false, "device has no lighting"},
    };
    for (const auto& c : cases) {
        auto r = resolve_zone(*c.spec, c.name, c.typed);
        // The explicit string gives both branches one type, so one comparison covers success and
        // failure.
        EXPECT_EQ(r.ok() ? std::string((*r)->name) : r.error().message, c.result)
            << c.spec->name << " " << c.name << (c.typed ? " typed" : " default");
    }
}
