// Where the profile's text may hold characters outside ASCII (the TOML library is trusted with
// them only inside comments and the text of strings), and how its text shows in messages.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "profile/parse.hpp"
#include "profile/shown.hpp"

using orlix::profile::shown;
using orlix::profile::unsafe_line;

namespace {

struct Case {
    std::string text;
    std::optional<unsigned> line;  ///< of the first refused character; none: all may pass
};

}  // namespace

TEST(ProfileText, WhereOutsideAsciiPasses) {
    const Case cases[] = {
        // Comments and strings of every kind, keys in quotes, arrays and inline tables.
        {"# für\na = 1 # ¡\n", {}},
        {"a = \"für\"\nb = 'für'\n", {}},
        {"a = \"\"\"\nfür\n\"\"\"\nb = '''\nfür'''\n", {}},
        {"\"für\" = 1\n[\"für\"]\na.\"für\" = 1\n", {}},
        {"a = [ # ¡\n  \"für\", 'für',\n]\nb = { c = \"für\" }\n", {}},
        {"a = 1979-05-27 07:32:00 # für\n", {}},
        {"a = \"\"\"x\"\"für\"\"\"\"\"\n", {}},
        {"\xEF\xBB\xBF# the library skips a byte-order mark\n", {}},
        {"a = \"\"\"\\\n  x für\"\"\"\n", {}},
        // Anywhere the library reads a key, a number or blanks.
        {"für = 1\n", 1},
        {"a = 1\nb = 1、\n", 2},
        {"a = [1,\n2 ¡]\n", 2},
        {"a = \"x\"¡\n", 1},
        {"[a¡]\n", 1},
        // A quote inside a number is no string for the library.
        {"a = 1\"für\"\n", 1},
        {"a = 1 \"für\"\n", 1},
        {"a = 1979-05-27 \"für\"\n", 1},
        // After that, where its strings are is a guess: nothing more passes.
        {"a = 1\"x\"\nb = \"für\"\n", 2},
        // Right after a backslash in a basic string, and after a line-ending one.
        {"a = \"\\ü\"\n", 1},
        {"a = \"\"\"\\ü\"\"\"\n", 1},
        {"a = \"\"\"x\\\n\n   ü\"\"\"\n", 3},
        // A line break ends a one-line string (the library stops there).
        {"a = \"x\nü\"\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto line = unsafe_line(c.text);
        if (c.line) {
            ASSERT_TRUE(line.has_value());
            EXPECT_EQ(*line, *c.line);
        } else {
            EXPECT_FALSE(line.has_value()) << "refused line " << *line;
        }
    }
}

TEST(ProfileText, ShownEscapedAndCut) {
    EXPECT_EQ(shown("logo"), "logo");
    EXPECT_EQ(shown("für"), "für");
    EXPECT_EQ(shown("a\nError: b\x1b[2J\x07\x7f"), "a\\x0aError: b\\x1b[2J\\x07\\x7f");
    EXPECT_EQ(shown(std::string(40, 'k')), std::string(40, 'k'));
    EXPECT_EQ(shown(std::string(41, 'k')), std::string(40, 'k') + "…");
    // Cut between characters, never inside one.
    std::string wide;
    for (int i = 0; i < 41; ++i) wide += "ü";
    EXPECT_EQ(shown(wide), wide.substr(0, 80) + "…");
    EXPECT_EQ(shown("\xff"), "\\xff");
}
