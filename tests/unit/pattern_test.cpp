// The log message filter's regular expressions: what each construct matches, what is
// refused and why, and that matching never takes more than linear time.
#include <gtest/gtest.h>

#include <string>

#include "pattern/pattern.hpp"

using namespace orlix;

namespace {

// The views point at string literals, which outlive the table. The row with a zero byte gives its
// length, because the conversion from a C string would stop there.
struct MatchCase {
    std::string_view pattern;
    std::string_view text;
    bool found;
};

// Compiles and searches in one step. A pattern that does not compile is recorded as a failure with
// its reason, so a row that expects false cannot pass merely because its pattern was refused. The
// final && also keeps an empty program from being dereferenced.
bool found(std::string_view pattern, std::string_view text) {
    std::string reason;
    const auto program = pattern::compile(pattern, reason);
    EXPECT_TRUE(program) << pattern << ": " << reason;
    return program && pattern::found_in(*program, text);
}

}  // namespace

// The search may start anywhere in the text, so rows that test a count need both anchors: without
// them a{3} would be found in "aaaa". Only found or not found is compared, so lazy and greedy
// forms must agree and (?U), which swaps them, changes nothing here. In the last row three units
// lie between a and b, namely the two-byte é, the x and the lone 0xFF, so a single dot cannot span
// them.
TEST(Pattern, Matches) {
    const MatchCase cases[] = {
        // literals, concatenation, alternation (empty branches too), groups
        {"", "", true},
        {"", "x", true},
        {"RX", "TX RX", true},
        {"RX", "R X", false},
        {"a|b", "cb", true},
        {"a||b", "c", true},
        {"(?:a|b)c", "bc", true},
        {"(a|b)c", "ac", true},
        {"(?P<dir>TX|RX) ", "RX status", true},
        {"(?<dir>TX|RX) ", "TXstatus", false},
        // repetition, greedy and lazy alike
        {"ab*c", "ac", true},
        {"ab+c", "ac", false},
        {"ab?c", "abbc", false},
        {"^a{3}$", "aaa", true},
        {"^a{3}$", "aaaa", false},
        {"^a{2,}$", "aaaa", true},
        {"^a{2,}$", "a", false},
        {"^a{2,3}$", "aaa", true},
        {"^a{2,3}$", "aaaa", false},
        {"^a{0}$", "", true},
        {"^a{2,3}?$", "aa", true},
        {"^(ab)*?$", "abab", true},
        {"x{,3}", "x{,3}", true},  // no repetition: text
        {"a{", "a{", true},
        {"a{1,99999999999999999999999}", "a{1,99999999999999999999999}", true},
        {"^(a*)*$", "aaa", true},
        {"(a|)+b", "b", true},
        // dot, classes
        {"a.c", "abc", true},
        {"a.c", "a\nc", false},
        {"(?s)a.c", "a\nc", true},
        {"[a-c]x", "bx", true},
        {"[^a-c]x", "bx", false},
        {"[^a-c]x", "\nx", true},  // a negated class takes a line break
        {"[]a]", "]", true},
        {"[a-]", "-", true},
        {"[\\]\\\\]", "\\", true},
        {"[[:digit:]]+", "x42", true},
        {"[[:^alpha:]]", "abc", false},
        {"[[:upper:][:space:]]", "a b", true},
        {"\\d\\s\\w", "1 _", true},
        {"\\D", "123", false},
        {"\\S", " \t\n", false},
        {"\\W", "a1_", false},
        {"[\\d-]", "-", true},
        // escapes
        {"\\n\\t\\r\\f\\v\\a", "\n\t\r\f\v\a", true},
        {"\\x41\\x{263a}", "A\xE2\x98\xBA", true},
        {"a\\0b", std::string_view("a\0b", 3), true},
        {"\\.\\*\\(\\[\\{\\|\\$\\^\\+\\?\\\\\\_\\ ", ".*([{|$^+?\\_ ", true},
        {"\\Qa.b*\\E+", "a.b**", true},
        {"\\Qa.b\\E", "axb", false},
        {"\\Qa|b", "a|b", true},
        // anchors and word boundaries
        {"^RX", "RX status=02", true},
        {"^RX", "TX RX", false},
        {"^b", "a\nb", false},
        {"(?m)^b", "a\nb", true},
        {"a$", "a\nb", false},
        {"(?m)a$", "a\nb", true},
        {"(?m)^$", "a\n", true},
        {"\\Aa", "ba", false},
        {"a\\z", "ab", false},
        {"(?m)\\Ab", "a\nb", false},
        {"\\bRX\\b", "TX RX", true},
        {"\\bRX\\b", "TXRX", false},
        {"\\Bx\\B", "axb", true},
        {"\\Bx", "x", false},
        {"\\b", "", false},
        {"^", "", true},
        {"^*a", "a", true},
        // case folding: ASCII, Latin-1, Greek and Cyrillic letters
        {"(?i)rx", "RX", true},
        {"(?i)[a-c]", "B", true},
        {"(?i)[^a]", "A", false},
        {"(?i)\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true},  // été / ÉTÉ
        {"(?i)\xCE\xB1", "\xCE\x91", true},                    // α / Α
        {"(?i)\xD0\xB6", "\xD0\x96", true},                    // ж / Ж
        {"(?i)\xD1\x91", "\xD0\x81", true},                    // ё / Ё
        {"(?i:a)b", "AB", false},
        {"(?i)a(?-i)b", "Ab", true},
        {"(?i)a(?-i)b", "AB", false},
        {"(?i)(a)b", "AB", true},
        {"((?i)a)b", "AB", false},  // a flag holds to the end of its group
        {"(?i)a|b", "B", true},
        {"(?U)a+?", "a", true},
        {"(?ims-U:a)", "A", true},
        // UTF-8: code points are units; a byte that is not UTF-8 is a unit of its own
        {"^.$", "\xE2\x98\xBA", true},
        {"^...$", "\xE2\x98\xBA", false},
        {"^[^a]$", "\xF0\x9F\x90\x81", true},
        {"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
        {"\xC3\xA9", "e\xCC\x81", false},
        {"^.$", "\xFF", true},
        {"^\\W$", "\xFF", true},
        {"^.$", "\xC3", true},
        {"^..$", "\xED\xA0\x80", false},  // an encoded surrogate is three bytes, not one unit
        {"^...$", "\xED\xA0\x80", true},
        {"a.b",
         "a\xC3\xA9x\xFF"
         "b",
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(found(c.pattern, c.text), c.found)
            << "/" << c.pattern << "/ on \"" << c.text << '"';
    }
}

TEST(Pattern, Refusals) {
    // The pattern, then the expected reason. A count of 1001 is refused, while 1000 is accepted.
    // The nested rows keep each count at 1000 and still fail on the product: three levels ask for
    // 10^9 copies, and nine for 10^27, more than 64 bits can hold, so a wrapped size must not pass
    // as a small one.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"(unclosed", "missing ): (unclosed"},
        {"a(b(c)", "missing ): a(b(c)"},
        {"a)b", "unexpected ): a)b"},
        {"[abc", "missing ]: [abc"},
        {"x[^", "missing ]: [^"},
        {"[]", "missing ]: []"},
        {"*a", "missing argument to repetition operator: *"},
        {"(?i)+", "missing argument to repetition operator: +"},
        {"a|?", "missing argument to repetition operator: ?"},
        {"{2}", "missing argument to repetition operator: {2}"},
        {"a**", "bad repetition operator: **"},
        {"a*??", "bad repetition operator: *??"},
        {"a{2}{3}", "bad repetition operator: {2}{3}"},
        {"x{1,1001}", "invalid repetition size: {1,1001}"},
        {"x{1001}", "invalid repetition size: {1001}"},
        {"x{3,2}", "invalid repetition size: {3,2}"},
        {"\\q", "invalid escape sequence: \\q"},
        {"\\x4", "invalid escape sequence: \\x4"},
        {"\\x4\xC3\xA9", "invalid escape sequence: \\x4\xC3\xA9"},
        {"\\x{110000}", "invalid escape sequence: \\x{110000}"},
        {"\\Z", "invalid escape sequence: \\Z"},
        {"a\\", "trailing \\"},
        {"[z-a]", "invalid character class range: z-a"},
        {"[a-\\d]", "invalid character class range: a-\\d"},
        {"[[:alfa:]]", "invalid character class range: [:alfa:]"},
        {"\\pL", "Unicode character classes are not supported: \\pL"},
        {"\\p{Greek}x", "Unicode character classes are not supported: \\p{Greek}"},
        {"\\C", "\\C (any byte) is not supported"},
        {"\\1", "backreferences are not supported"},
        {"(?x)", "invalid perl operator: (?x"},
        {"(?i-)", "invalid perl operator: (?i-)"},
        {"(?)", "invalid perl operator: (?)"},
        {"(?P=n)", "invalid perl operator: (?P"},
        {"a(?i", "invalid perl operator: (?i"},
        {"(?P<a-b>x)", "invalid named capture group: (?P<a-b>"},
        {"\xFF", "invalid UTF-8"},
        {"((a{1000}){1000}){1000}", "pattern too large"},
        {"(((((((((x{1000}){1000}){1000}){1000}){1000}){1000}){1000}){1000}){1000})",
         "pattern too large"},
    };
    for (const auto& [p, why] : cases) {
        // Declared inside the loop, so a reason left by one row cannot satisfy the next.
        std::string reason;
        EXPECT_FALSE(pattern::compile(p, reason)) << p;
        EXPECT_EQ(reason, why) << p;
    }
    // The bound leaves room for the largest single repetitions.
    std::string reason;
    // At most 2000 characters in sequence, with both counts at the limit of 1000, so the size
    // bound must stay above what this needs.
    EXPECT_TRUE(pattern::compile("[a-z]{1000}x{1,1000}", reason)) << reason;
}

// No time is measured: a matcher that backtracks would show itself by not finishing. Each of the
// first two patterns is tried without and with its last letter, because the failing search is the
// one that must rule out every way to split the text. For (a|aa)* even five letters can be split
// in 8 ways, and here there are 100000.
TEST(Pattern, LinearOnLongMessages) {
    // Each pair takes exponential time in a backtracking matcher; here only the length counts.
    const std::string as(100000, 'a');
    const std::string xs(100000, 'x');
    EXPECT_FALSE(found("(a|aa)*b", as));
    EXPECT_TRUE(found("(a|aa)*b", as + "b"));
    EXPECT_FALSE(found("(x+x+)+y", xs));
    EXPECT_TRUE(found("(x+x+)+y", xs + "y"));
    // The match lies only at the very end. Each earlier start also finds its 50 letters and then
    // fails at the anchor, so overlapping attempts have to be carried along together.
    EXPECT_TRUE(found("x{50}$", xs));
}
