// Pure parts of the command-line front end: VID:PID values, the error report, log filters.
#include <gtest/gtest.h>

#include "command_error.hpp"
#include "logging.hpp"
#include "text.hpp"
#include "vid_pid.hpp"

using namespace orlix;

// Each half is read as hex on its own. Letter case, one 0x or 0X prefix, a leading plus and blanks
// around the half make no difference, and the bytes e2 80 83 are a Unicode em space, so blanks go
// beyond ASCII. The value sets the limit, not the digit count: 0000001532 has ten digits yet still
// gives 0x1532.
TEST(ParseVidPid, AcceptsHexHalvesWithBlanksPrefixAndPlus) {
    const std::pair<std::string, hid::VidPid> good[] = {
        {"1532:00a3", {0x1532, 0x00a3}},     {"1532:A3", {0x1532, 0x00a3}},
        {"1532:00A3", {0x1532, 0x00a3}},     {"0x1532:0X00A3", {0x1532, 0x00a3}},
        {"0x1532:0xa3", {0x1532, 0x00a3}},   {" 1532 :\t00a3 ", {0x1532, 0x00a3}},
        {"+1532:+a3", {0x1532, 0x00a3}},     {"1532:00a3\xe2\x80\x83", {0x1532, 0x00a3}},
        {"0000001532:ffff", {0x1532, 0xffff}}, {"0:0x0", {0, 0}},
    };
    for (const auto& [text, want] : good) {
        auto r = parse_vid_pid(text);
        // A failed ASSERT leaves the test at once, so the dereference below is reached only with a
        // value present.
        ASSERT_TRUE(r.ok()) << text;
        EXPECT_EQ(*r, want) << text;
    }
}

// The message depends on the colon. With none, even for empty text, the answer is "expected
// VID:PID"; once there is one, a fault in either half, or a second colon, gives the hex message.
// 10000 is 0x10000, one past the 16-bit top of 0xffff. A sign or prefix needs digits after it, a
// prefix may not repeat, and blanks may not split a half.
TEST(ParseVidPid, RejectsWithTheTwoMessages) {
    const std::pair<std::string, std::string> bad[] = {
        {"1532", "expected VID:PID"},       {"", "expected VID:PID"},
        {"1532:", "expected hex VID:PID"},  {":00a3", "expected hex VID:PID"},
        {"1532:00a3:1", "expected hex VID:PID"}, {"1532:-1", "expected hex VID:PID"},
        {"1532:10000", "expected hex VID:PID"},  {"1532:+", "expected hex VID:PID"},
        {"1532:0x", "expected hex VID:PID"}, {"0x:0", "expected hex VID:PID"},     {"1532:0x0x1", "expected hex VID:PID"},
        {"15 32:1", "expected hex VID:PID"},     {"zz:1", "expected hex VID:PID"},
    };
    for (const auto& [text, message] : bad) {
        auto r = parse_vid_pid(text);
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.error().kind(), hid::DeviceError::Kind::InvalidArgument) << text;
        EXPECT_EQ(r.error().message(), message) << text;
    }
}

// A single cause is printed without a number, indented by four spaces. From two causes on they are
// numbered from 0, and further lines of a cause are indented by seven spaces, four plus the width
// of "0: ", to line up with its text. Line breaks in the headline are left unindented. Nested
// wraps flatten into one list, outermost first: a around b around c prints a, then 0: b and 1: c.
TEST(ErrorReport, Layouts) {
    const std::pair<CommandError, std::string> cases[] = {
        {CommandError::plain("no cause"), "Error: no cause\n"},
        {CommandError::plain("two\nlines"), "Error: two\nlines\n"},
        {CommandError::wrap("failed to initialize hidapi",
                            CommandError::plain("Failed to initialize hidapi")),
         "Error: failed to initialize hidapi\n\nCaused by:\n    Failed to initialize hidapi\n"},
        {CommandError{"outer", {"one\nmore", "two"}},
         "Error: outer\n\nCaused by:\n    0: one\n       more\n    1: two\n"},
        {CommandError{"outer", {"line\nbreak"}}, "Error: outer\n\nCaused by:\n    line\n    break\n"},
        {CommandError::wrap_os("write /x", 30),
         "Error: write /x\n\nCaused by:\n    Read-only file system (os error 30)\n"},
        {CommandError::wrap("a", CommandError::wrap("b", CommandError::plain("c"))),
         "Error: a\n\nCaused by:\n    0: b\n    1: c\n"},
        {CommandError::from(hid::DeviceError::hid(hid::HidFailure::message("boom"))),
         "Error: HID I/O error: hidapi error: boom\n\nCaused by:\n    hidapi error: boom\n"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(render_report(error), text);
}

// A directive covers targets that begin with its name, and the longest matching name decides,
// wherever it stands in the spec. For equal names the later one replaces the earlier, so debug
// followed by error refuses Warn.
TEST(LogFilter, DirectivesLongestTargetWins) {
    using logging::Level;
    struct Case {
        std::string spec;
        Level level;
        std::string target;
        bool logged;
    };
    // An empty spec, or one refused for too many slashes, still lets Error through. A spec that
    // names only other targets lets nothing through for this one, not even Error. A bare level
    // applies to all targets, while a bare target, with or without a trailing equals sign, means
    // trace.
    const Case cases[] = {
        {"orlix_cli=warn,orlix_hid=warn", Level::Warn, "orlix_hid::transport", true},
        {"orlix_cli=warn,orlix_hid=warn", Level::Info, "orlix_hid::transport", false},
        {"orlix_cli=trace,orlix_hid=trace", Level::Trace, "orlix_hid::transport", true},
        {"orlix_hid=debug", Level::Debug, "orlix_hid::transport", true},
        {"orlix_hid=debug", Level::Trace, "orlix_hid::transport", false},
        {"orlix_hid=DeBuG", Level::Debug, "orlix_hid::transport", true},
        {"", Level::Error, "anything", true},
        {"", Level::Warn, "anything", false},
        {"trace,orlix_hid=off", Level::Error, "orlix_hid::transport", false},
        {"trace,orlix_hid=off", Level::Trace, "other", true},
        {"orlix_hid", Level::Trace, "orlix_hid::transport", true},
        {"orlix_hid=", Level::Trace, "orlix_hid::transport", true},
        {"orlix_hid=off,orlix_hid::transport=info", Level::Info, "orlix_hid::transport", true},
        {"orlix_hid::transport=info,orlix_hid=off", Level::Info, "orlix_hid::transport", true},
        {" , orlix_hid = debug ,", Level::Debug, "orlix_hid::transport", false},  // target keeps its blank
        {"orlix_hid=debug,orlix_hid=error", Level::Warn, "orlix_hid::transport", false},
        {"other=trace", Level::Error, "orlix_hid::transport", false},
        {"a/b/c", Level::Error, "x", true},
        {"a/b/c", Level::Warn, "a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logging::allows(logging::parse_filter(c.spec), c.level, c.target), c.logged)
            << "spec '" << c.spec << "'";
    }
}

// Bad directives are dropped one by one, each with its own warning in spec order, and the good
// ones stay. Text after the single slash becomes the pattern.
TEST(LogFilter, WarningsAndPattern) {
    auto f = logging::parse_filter("orlix_hid=loud,a=b=c,info/^TX");
    EXPECT_EQ(f.warnings, (std::vector<std::string>{
                              "warning: invalid logging spec 'orlix_hid=loud', ignoring it",
                              "warning: invalid logging spec 'a=b=c', ignoring it"}));
    EXPECT_EQ(f.pattern, "^TX");
    // A second slash discards the whole spec, so no pattern is left either.
    auto g = logging::parse_filter("x/y/z");
    EXPECT_EQ(g.warnings, (std::vector<std::string>{
                              "warning: invalid logging spec 'x/y/z' (too many '/'s), ignoring it"}));
    EXPECT_FALSE(g.pattern);
}

TEST(LogFilter, PatternCompiles) {
    // The calls below share this string, so text from an earlier refusal can still be in it when a
    // later call is checked.
    std::string warning;
    EXPECT_TRUE(logging::compile_pattern(logging::parse_filter("trace/^TX"), &warning));
    EXPECT_EQ(warning, "");
    // The four backslashes in the source are two in the pattern. They pair up as one literal
    // backslash, which leaves the 1 as an ordinary character.
    EXPECT_TRUE(logging::compile_pattern(logging::parse_filter("trace/a\\\\1"), &warning))
        << "an escaped backslash before a digit is no back-reference";
    // A spec without a pattern gives an empty result too, so callers can't take an empty result
    // alone as an error.
    EXPECT_FALSE(logging::compile_pattern(logging::parse_filter("trace"), &warning));
    // Back-references are refused with a plain reason.
    EXPECT_FALSE(logging::compile_pattern(
        logging::parse_filter("trace/^T\\1111111111111111111111111111111"), &warning));
    EXPECT_EQ(warning, "warning: invalid regex filter - backreferences are not supported");
    // The refusal before this left the very same text, so without the clear the next check would
    // pass even if nothing were written.
    warning.clear();
    EXPECT_FALSE(logging::compile_pattern(logging::parse_filter("trace/a\\9"), &warning));
    EXPECT_EQ(warning, "warning: invalid regex filter - backreferences are not supported");
    EXPECT_FALSE(logging::compile_pattern(logging::parse_filter("trace/x{1,1001}"), &warning));
    EXPECT_EQ(warning, "warning: invalid regex filter - invalid repetition size: {1,1001}");
    // A count too large to read is no repetition at all, but text to match.
    EXPECT_TRUE(logging::compile_pattern(
        logging::parse_filter("trace/x{1,99999999999999999999999}"), &warning));
    // The limit counts the pattern alone, not the "trace/" before it: 257 bytes are refused and
    // 256 accepted. The expected message spells out 256, so it must change together with
    // MAX_PATTERN_LENGTH.
    EXPECT_FALSE(logging::compile_pattern(
        logging::parse_filter("trace/" + std::string(logging::MAX_PATTERN_LENGTH + 1, 'a')),
        &warning));
    EXPECT_EQ(warning, "warning: invalid regex filter - pattern longer than 256 bytes");
    EXPECT_TRUE(logging::compile_pattern(
        logging::parse_filter("trace/" + std::string(logging::MAX_PATTERN_LENGTH, 'a')), &warning));
    EXPECT_TRUE(logging::compile_pattern(logging::parse_filter("trace/x{1,3}"), &warning));
    warning.clear();
    EXPECT_FALSE(logging::compile_pattern(logging::parse_filter("trace/(unclosed"), &warning));
    // Only the prefix is pinned here, leaving the wording of the reason free.
    EXPECT_TRUE(warning.starts_with("warning: invalid regex filter - ")) << warning;
}

// The nested stars can split the 90 characters in exponentially many ways, and the missing Q would
// make a backtracking matcher try them all.
TEST(LogFilter, PatternMatchesWithoutBacktracking) {
    // A backtracking matcher takes exponential time on this pair; ours is linear.
    const auto pattern = logging::compile_pattern(logging::parse_filter("trace/(.*)*Q"));
    ASSERT_TRUE(pattern);
    const std::string message(90, 'x');
    EXPECT_FALSE(pattern->found_in(message));
    EXPECT_TRUE(pattern->found_in(message + "Q"));
    const auto anchored = logging::compile_pattern(logging::parse_filter("trace/^RX"));
    ASSERT_TRUE(anchored);
    EXPECT_TRUE(anchored->found_in("RX status=02"));
    // The search looks anywhere in the message, but ^ ties it to the start, so RX at offset 3
    // doesn't count.
    EXPECT_FALSE(anchored->found_in("TX RX"));
}

TEST(LogRecord, LayoutAndColour) {
    using logging::Level;
    EXPECT_EQ(logging::format_record(Level::Debug, "orlix_hid::transport", "opening", false),
              "[DEBUG orlix_hid::transport] opening\n");
    // Level names are padded to five characters, hence two spaces after INFO. Each line break in
    // the message is followed by four spaces, so a continuation can't pass for a new record.
    EXPECT_EQ(logging::format_record(Level::Info, "t", "a\nb", false), "[INFO  t] a\n    b\n");
    // Brackets are grey, and each coloured piece is reset before plain text follows. Error is bold
    // red, while Warn below is plain yellow with its padding inside the coloured part.
    EXPECT_EQ(logging::format_record(Level::Error, "t", "m", true),
              "\x1b[90m[\x1b[0m\x1b[1m\x1b[31mERROR\x1b[0m t\x1b[90m]\x1b[0m m\n");
    EXPECT_EQ(logging::format_record(Level::Warn, "t", "m", true),
              "\x1b[90m[\x1b[0m\x1b[33mWARN \x1b[0m t\x1b[90m]\x1b[0m m\n");
}

TEST(LogRecord, ControlCharactersEscapedLineBreaksIndented) {
    using logging::Level;
    // The line feed survives as an indented break, but the carriage return before it is written
    // out as \x0d. Escape and bell also become visible text, so a message can't drive the
    // terminal.
    EXPECT_EQ(logging::format_record(Level::Debug, "t", "a\x1b]0;x\x07\r\nb\x9b", false),
              "[DEBUG t] a\\x1b]0;x\\x07\\x0d\n    b\\x9b\n");
}

// Unlike the record layout, this escapes line feeds and tabs as well. Valid multi-byte UTF-8
// passes unchanged, except the controls U+0080 to U+009F, which appear as one code: C2 9B becomes
// \x9b. Backslashes are not doubled, so the output can't be turned back into the input
// unambiguously.
TEST(EscapeControls, OnlyControlsAndBrokenBytes) {
    // The row with a NUL passes its length of 2, because a view built from the bare literal would
    // end at the NUL and be empty.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"PM2035H01234567", "PM2035H01234567"},
        {"caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x90\x81", "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x90\x81"},
        {"\x1b]52;c;QQ==\x07", "\\x1b]52;c;QQ==\\x07"},
        {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
        {std::string_view("\0z", 2), "\\x00z"},
        {"\x1f\x20\x7e\x7f", "\\x1f \x7e\\x7f"},
        {"\xC2\x80\xC2\x9B\xC2\x9F\xC2\xA0", "\\x80\\x9b\\x9f\xC2\xA0"},  // C1, then NBSP
        {"\x9b[2J", "\\x9b[2J"},                                        // a lone C1 byte
        {"\xff\xC3", "\\xff\\xc3"},                                     // not UTF-8
        {"back\\slash", "back\\slash"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(escape_controls(in), out) << in;
}

// An explicit always or never settles it first, in exact lower case. Next a non-empty no_color
// turns colour off, even against clicolor_force, which in turn needs no terminal. After that
// clicolor "0" or a missing terminal means no colour. On a terminal, a missing or dumb term also
// means none, unless clicolor is "1" or ci is set, where even an empty ci counts as set.
TEST(LogColour, DecisionOrder) {
    struct Case {
        // Rows name only the inputs they set and leave the rest at their defaults. The names must
        // follow the declaration order of ColourInputs, or the initializers won't compile.
        logging::ColourInputs in;
        bool colour;
    };
    const Case cases[] = {
        {{.style = "always"}, true},
        {{.style = "never", .clicolor_force = "1", .stderr_is_terminal = true}, false},
        {{.style = "Always"}, false},
        {{.style = "auto", .term = "xterm", .stderr_is_terminal = true}, true},
        {{.no_color = "1", .clicolor_force = "1"}, false},
        {{.no_color = "", .clicolor_force = "1"}, true},
        {{.clicolor = "0", .term = "xterm", .stderr_is_terminal = true}, false},
        {{.term = "xterm"}, false},
        {{.term = "xterm", .stderr_is_terminal = true}, true},
        {{.term = "dumb", .stderr_is_terminal = true}, false},
        {{.term = "dumb", .ci = "", .stderr_is_terminal = true}, true},
        {{.clicolor = "1", .stderr_is_terminal = true}, true},
        {{.stderr_is_terminal = true}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(logging::decide_colour(cases[i].in), cases[i].colour) << "case " << i;
    }
    // STREQ compares the characters, where EXPECT_EQ would compare the pointers.
    EXPECT_STREQ(logging::level_for_verbosity(0), "warn");
    EXPECT_STREQ(logging::level_for_verbosity(2), "debug");
    EXPECT_STREQ(logging::level_for_verbosity(4), "trace");
}
