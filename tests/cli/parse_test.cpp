// What the command line itself answers: help, version, usage errors, and the global values
// that are checked after logging is set up.
#include <gtest/gtest.h>

#include "cli_case.hpp"

using orlix::test::CliCase;

namespace {

// The comparison covers the whole text, so the layout inside the raw string matters: it starts
// right after the opening parenthesis and ends with the newline before the closing one.
// Re-indenting it for style would change the expected output. The global options are written out
// here, in GLOBAL_OPTIONS and in INSTALL_HELP; a changed option has to be edited in all three.
const std::string TOP_HELP = R"(Userspace configuration tool for Razer mice

Usage: orlix [OPTIONS] <COMMAND>

Commands:
  list        List connected and supported devices
  info        Show device identity and current settings
  dpi         Read or set the DPI. With no value, reads
  poll        Read or set the polling rate in Hz (125, 500, 1000; up to 8000 on some models)
  brightness  Read or set the brightness for a zone (0-255)
  effect      Apply a lighting effect to a zone
  stages      Read or write DPI stages. With no args, reads
  battery     Show battery level, charging status, and low-battery threshold
  threshold   Read or set the low-battery threshold as a percent (0..=100)
  idle        Read or set the device idle / sleep timeout in seconds
  scroll      Read the scroll wheel's mode, acceleration and smart reel, or set one of them
  save        Write the mouse's current settings to its entry in the profile
  apply       Apply the profile to every connected mouse that has an entry in it
  udev        Manage the udev rule that grants access to the mice and the units that apply the profile
  help        Print this message or the help of the given subcommand(s)

Options:
  -v, --verbose...        Increase log verbosity. -v = info, -vv = debug, -vvv = trace
  -d, --device <VID:PID>  Target a specific device as `VID:PID` in hex (e.g. `1532:00a3`). Default: first supported
      --json              Print the result as one JSON document instead of text
      --profile <FILE>    Profile file to read and write. Default: $XDG_CONFIG_HOME/orlix/profile.toml
      --save              Also record the setting in the profile once the mouse has accepted it
  -h, --help              Print help
  -V, --version           Print version
)";

// Must stay above the help texts that append it. Namespace-scope strings in one source file are
// initialised in order of definition, so a text defined earlier would read this one before it is
// constructed. The "Options:" heading is left to the users because `stages` puts its own option
// between the heading and these lines, and each user adds the `-h` line after them.
const std::string GLOBAL_OPTIONS =
    "  -v, --verbose...        Increase log verbosity. -v = info, -vv = debug, -vvv = trace\n"
    "  -d, --device <VID:PID>  Target a specific device as `VID:PID` in hex (e.g. `1532:00a3`). "
    "Default: first supported\n"
    "      --json              Print the result as one JSON document instead of text\n"
    "      --profile <FILE>    Profile file to read and write. Default: "
    "$XDG_CONFIG_HOME/orlix/profile.toml\n"
    "      --save              Also record the setting in the profile once the mouse has "
    "accepted it\n";

// Subcommands without a description still carry the padding up to the description column, so the
// trailing blanks are part of the expected output. The column follows the longest name: two
// blanks, thirteen letters of breath-random, two blanks, 17 in all. A longer subcommand name would
// shift each line of the list.
const std::string EFFECT_HELP = "Apply a lighting effect to a zone\n\n"
                                "Usage: orlix effect [OPTIONS] <COMMAND>\n\n"
                                "Commands:\n"
                                "  none           \n"
                                "  spectrum       \n"
                                "  breath-random  \n"
                                "  static         \n"
                                "  breath-single  \n"
                                "  breath-dual    \n"
                                "  reactive       \n"
                                "  wave           \n"
                                "  blink          \n"
                                "  on             \n"
                                "  custom         \n"
                                "  help           Print this message or the help of the given "
                                "subcommand(s)\n\n"
                                "Options:\n" +
                                GLOBAL_OPTIONS + "  -h, --help              Print help\n";

// Serves two rows: `help udev` expects it on stdout, and a bare `udev` expects the same text on
// stderr with status 2.
const std::string UDEV_HELP =
    "Manage the udev rule that grants access to the mice and the units that apply the profile\n\n"
    "Usage: orlix udev [OPTIONS] <COMMAND>\n\n"
    "Commands:\n"
    "  install    Install the rule, and the units unless packaged, then reload. Prompts before "
    "re-executing via sudo\n"
    "  uninstall  Remove the rule and the units orlix wrote, then reload. Prompts before "
    "re-executing via sudo\n"
    "  show       Print the embedded rule body and whether it and each unit are installed\n"
    "  help       Print this message or the help of the given subcommand(s)\n\n"
    "Options:\n" +
    GLOBAL_OPTIONS + "  -h, --help              Print help\n";

// The command's own `--active` comes ahead of the global options and is padded to their
// description column, 26 characters in: six blanks, seventeen for the option and its value, three
// blanks.
const std::string STAGES_HELP =
    "Read or write DPI stages. With no args, reads\n\n"
    "Usage: orlix stages [OPTIONS] [STAGES]...\n\n"
    "Arguments:\n"
    "  [STAGES]...  One or more `XxY` stages, e.g. `800x800 1600x1600`. X-only also accepted\n\n"
    "Options:\n"
    "      --active <ACTIVE>   1-based active stage to make current\n" +
    GLOBAL_OPTIONS + "  -h, --help              Print help\n";

// Starts directly with the usage line because this subcommand has no description. The speed stands
// before the zone, so naming a zone requires giving a speed too; "speed takes the zone" below
// shows what happens otherwise. Three rows reach this text, by `effect help reactive`, by `help
// effect reactive` and by `-h` after a colour.
const std::string REACTIVE_HELP = "Usage: orlix effect reactive [OPTIONS] <COLOR> [SPEED] [ZONE]\n\n"
                                  "Arguments:\n"
                                  "  <COLOR>  \n"
                                  "  [SPEED]  [default: 2]\n"
                                  "  [ZONE]   [default: logo]\n\n"
                                  "Options:\n" +
                                  GLOBAL_OPTIONS + "  -h, --help              Print help\n";

// Only the zone shows a default. A missing value has a meaning of its own, namely to read, so that
// line ends in padding instead.
const std::string BRIGHTNESS_HELP = "Read or set the brightness for a zone (0-255)\n\n"
                                    "Usage: orlix brightness [OPTIONS] [ZONE] [VALUE]\n\n"
                                    "Arguments:\n"
                                    "  [ZONE]   [default: logo]\n"
                                    "  [VALUE]  \n\n"
                                    "Options:\n" +
                                    GLOBAL_OPTIONS + "  -h, --help              Print help\n";

// Written out in full because `--yes` stands between `--verbose` and `--device`, in the middle of
// the lines that GLOBAL_OPTIONS holds as one block.
const std::string INSTALL_HELP =
    "Install the rule, and the units unless packaged, then reload. Prompts before re-executing "
    "via sudo\n\n"
    "Usage: orlix udev install [OPTIONS]\n\n"
    "Options:\n"
    "  -v, --verbose...        Increase log verbosity. -v = info, -vv = debug, -vvv = trace\n"
    "  -y, --yes               Skip the sudo confirmation prompt. For non-interactive use\n"
    "  -d, --device <VID:PID>  Target a specific device as `VID:PID` in hex (e.g. `1532:00a3`). "
    "Default: first supported\n"
    "      --json              Print the result as one JSON document instead of text\n"
    "      --profile <FILE>    Profile file to read and write. Default: "
    "$XDG_CONFIG_HOME/orlix/profile.toml\n"
    "      --save              Also record the setting in the profile once the mouse has "
    "accepted it\n"
    "  -h, --help              Print help\n";

/// A usage error in the parser's layout, for the command whose usage is `usage`.
std::string usage_error(const std::string& message, const std::string& usage,
                        const std::string& tip = "") {
    // With no tip, one blank line separates the message from the usage. With one, the tip gets a
    // blank line on either side: "error: M", blank, "  tip: T", blank, "Usage: U". The message may
    // span several lines, as for missing arguments, and must come without a final newline because
    // one is added here. The lower-case "error:" tells these parser errors, status 2, from the
    // "Error:" lines with status 1 that come after parsing.
    return "error: " + message + "\n" + (tip.empty() ? "" : "\n  tip: " + tip + "\n") +
           "\nUsage: " + usage + "\n\nFor more information, try '--help'.\n";
}

// The usage shown when the fault lies above the subcommands: an unknown name, a lone global
// option, or `-d` with no value.
const std::string TOP = "orlix [OPTIONS] <COMMAND>";
// Same names in the same order as the command list in TOP_HELP, so a new command has to be added
// to both.
const std::string SUBCOMMANDS =
    "list, info, dpi, poll, brightness, effect, stages, battery, threshold, idle, scroll, save, "
    "apply, udev, help";

// Help that was asked for goes to stdout; help shown because a command is missing goes to stderr
// with status 2. The second kind appears when the level that lacks its subcommand was given no
// argument at all. In `-v effect` the flag belongs to the top level and `effect` itself got
// nothing, so its help is shown. `effect -v` did get something and is a usage error, listed in
// error_cases.
std::vector<CliCase> help_cases() {
    // A help flag takes effect as soon as it is reached: after `-h` neither the unknown option nor
    // the byte 0xff, which is not valid UTF-8, is looked at. Arguments before it do no harm
    // either, as in `effect reactive ff0000 -h`.
    return {
        {.name = "top help long", .args = {"--help"}, .out = TOP_HELP, .bare = true},
        {.name = "top help short", .args = {"-h"}, .out = TOP_HELP, .bare = true},
        {.name = "help subcommand", .args = {"help"}, .out = TOP_HELP, .bare = true},
        {.name = "help ends the parse", .args = {"-h", "--bogus", "\xff"}, .out = TOP_HELP, .bare = true},
        {.name = "no argument", .args = {}, .err = TOP_HELP, .status = 2, .bare = true},
        {.name = "effect help", .args = {"effect", "--help"}, .out = EFFECT_HELP, .bare = true},
        {.name = "effect alone", .args = {"effect"}, .err = EFFECT_HELP, .status = 2, .bare = true},
        {.name = "effect after global", .args = {"-v", "effect"}, .err = EFFECT_HELP, .status = 2, .bare = true},
        {.name = "udev help", .args = {"help", "udev"}, .out = UDEV_HELP, .bare = true},
        {.name = "udev alone", .args = {"udev"}, .err = UDEV_HELP, .status = 2, .bare = true},
        {.name = "stages help", .args = {"stages", "-h"}, .out = STAGES_HELP, .bare = true},
        {.name = "nested help", .args = {"effect", "help", "reactive"}, .out = REACTIVE_HELP, .bare = true},
        {.name = "help path", .args = {"help", "effect", "reactive"}, .out = REACTIVE_HELP, .bare = true},
        {.name = "help after values", .args = {"effect", "reactive", "ff0000", "-h"}, .out = REACTIVE_HELP, .bare = true},
        {.name = "brightness help", .args = {"brightness", "--help"}, .out = BRIGHTNESS_HELP, .bare = true},
        {.name = "install help", .args = {"udev", "install", "-h"}, .out = INSTALL_HELP, .bare = true},
        {.name = "version", .args = {"-V"}, .out = "orlix {BUILD_ID}\n", .bare = true},
        {.name = "version long after global", .args = {"-v", "--version"}, .out = "orlix {BUILD_ID}\n", .bare = true},
    };
}

// These are refused by the parser itself, so they expect status 2 and the usage of the deepest
// command recognised so far. `dpi 800 900` names the dpi usage and the first surplus word, while
// `frobnicate` falls back to TOP.
std::vector<CliCase> error_cases() {
    // Many rows use dpi because it takes one optional number, which is enough to show surplus,
    // dashed, empty and oversized values.
    const std::string dpi = "orlix dpi [OPTIONS] [DPI]";
    // Numbers are parsed first and checked against the range afterwards, which gives two messages:
    // 65536 "is not in 0..=65535", whereas 99999999999999999999 exceeds 64 bits and is "too large
    // to fit in target type". A dashed word counts as an option until `--`; then -5 is a number
    // and fails the range. The tip about `--` appears for dpi but not for `list` or `udev show`,
    // which take no positional. A near name such as "bright" earns a suggestion but is never
    // accepted. Short and long spellings count as one option, so `-y --yes` is a repeat.
    return {
        {.name = "global alone", .args = {"-v"},
         .err = usage_error("'orlix' requires a subcommand but one was not provided\n  [subcommands: " +
                                SUBCOMMANDS + "]", TOP),
         .status = 2, .bare = true},
        {.name = "effect with only a global", .args = {"effect", "-v"},
         .err = usage_error("'orlix effect' requires a subcommand but one was not provided\n"
                            "  [subcommands: none, spectrum, breath-random, static, breath-single, "
                            "breath-dual, reactive, wave, blink, on, custom, help]",
                            "orlix effect [OPTIONS] <COMMAND>"),
         .status = 2, .bare = true},
        {.name = "unknown subcommand", .args = {"frobnicate"},
         .err = usage_error("unrecognized subcommand 'frobnicate'", TOP), .status = 2, .bare = true},
        {.name = "misspelt subcommand", .args = {"dpx"},
         .err = usage_error("unrecognized subcommand 'dpx'", TOP, "a similar subcommand exists: 'dpi'"),
         .status = 2, .bare = true},
        {.name = "prefix is no subcommand", .args = {"bright"},
         .err = usage_error("unrecognized subcommand 'bright'", TOP,
                            "a similar subcommand exists: 'brightness'"),
         .status = 2, .bare = true},
        {.name = "surplus positional", .args = {"dpi", "800", "900"},
         .err = usage_error("unexpected argument '900' found", dpi), .status = 2, .bare = true},
        {.name = "unknown option", .args = {"list", "--bogus"},
         .err = usage_error("unexpected argument '--bogus' found", "orlix list [OPTIONS]"),
         .status = 2, .bare = true},
        {.name = "dash value", .args = {"dpi", "-5"},
         .err = usage_error("unexpected argument '-5' found", dpi, "to pass '-5' as a value, use '-- -5'"),
         .status = 2, .bare = true},
        {.name = "dash value after escape", .args = {"dpi", "--", "-5"},
         .err = usage_error("invalid value '-5' for '[DPI]': -5 is not in 0..=65535", dpi),
         .status = 2, .bare = true},
        {.name = "no version on subcommands", .args = {"dpi", "-V"},
         .err = usage_error("unexpected argument '-V' found", dpi, "to pass '-V' as a value, use '-- -V'"),
         .status = 2, .bare = true},
        {.name = "udev show takes no flag", .args = {"udev", "show", "-y"},
         .err = usage_error("unexpected argument '-y' found", "orlix udev show [OPTIONS]"),
         .status = 2, .bare = true},
        {.name = "dpi above u16", .args = {"dpi", "65536"},
         .err = usage_error("invalid value '65536' for '[DPI]': 65536 is not in 0..=65535", dpi),
         .status = 2, .bare = true},
        {.name = "threshold above u8", .args = {"threshold", "256"},
         .err = usage_error("invalid value '256' for '[PERCENT]': 256 is not in 0..=255",
                            "orlix threshold [OPTIONS] [PERCENT]"),
         .status = 2, .bare = true},
        {.name = "not a number", .args = {"idle", "5m"},
         .err = usage_error("invalid value '5m' for '[SECONDS]': invalid digit found in string",
                            "orlix idle [OPTIONS] [SECONDS]"),
         .status = 2, .bare = true},
        {.name = "empty number", .args = {"dpi", ""},
         .err = usage_error("invalid value '' for '[DPI]': cannot parse integer from empty string", dpi),
         .status = 2, .bare = true},
        {.name = "beyond 64 bits", .args = {"dpi", "99999999999999999999"},
         .err = usage_error("invalid value '99999999999999999999' for '[DPI]': number too large to fit "
                            "in target type", dpi),
         .status = 2, .bare = true},
        {.name = "speed takes the zone", .args = {"effect", "reactive", "ff0000", "logo"},
         .err = usage_error("invalid value 'logo' for '[SPEED]': invalid digit found in string",
                            "orlix effect reactive [OPTIONS] <COLOR> [SPEED] [ZONE]"),
         .status = 2, .bare = true},
        {.name = "active out of range", .args = {"stages", "--active=300", "800"},
         .err = usage_error("invalid value '300' for '--active <ACTIVE>': 300 is not in 0..=255",
                            "orlix stages [OPTIONS] [STAGES]..."),
         .status = 2, .bare = true},
        {.name = "option without value", .args = {"-d"},
         .err = usage_error("a value is required for '--device <VID:PID>' but none was supplied", TOP),
         .status = 2, .bare = true},
        {.name = "option followed by a flag", .args = {"stages", "--active", "-v"},
         .err = usage_error("a value is required for '--active <ACTIVE>' but none was supplied",
                            "orlix stages [OPTIONS] [STAGES]..."),
         .status = 2, .bare = true},
        {.name = "required colour", .args = {"effect", "static"},
         .err = usage_error("the following required arguments were not provided:\n  <COLOR>",
                            "orlix effect static [OPTIONS] <COLOR> [ZONE]"),
         .status = 2, .bare = true},
        {.name = "required colours", .args = {"effect", "breath-dual", "ff0000"},
         .err = usage_error("the following required arguments were not provided:\n  <COLOR2>",
                            "orlix effect breath-dual [OPTIONS] <COLOR1> <COLOR2> [ZONE]"),
         .status = 2, .bare = true},
        {.name = "yes twice", .args = {"udev", "install", "-y", "--yes"},
         .err = usage_error("the argument '--yes' cannot be used multiple times",
                            "orlix udev install [OPTIONS]"),
         .status = 2, .bare = true},
        {.name = "device twice at one level", .args = {"dpi", "-d", "1532:00a3", "800", "--device=1:1"},
         .err = usage_error("the argument '--device <VID:PID>' cannot be used multiple times", dpi),
         .status = 2, .bare = true},
        {.name = "active twice", .args = {"stages", "--active", "1", "800", "--active", "1"},
         .err = usage_error("the argument '--active <ACTIVE>' cannot be used multiple times",
                            "orlix stages [OPTIONS] [STAGES]..."),
         .status = 2, .bare = true},
        {.name = "invalid utf-8", .args = {"brightness", "\xff"},
         .err = usage_error("invalid UTF-8 was detected in one or more arguments",
                            "orlix brightness [OPTIONS] [ZONE] [VALUE]"),
         .status = 2, .bare = true},
        {.name = "help of unknown", .args = {"help", "nope"},
         .err = usage_error("unrecognized subcommand 'nope'", TOP), .status = 2, .bare = true},
    };
}

/// Lines that pass the parser and are then checked by the entry point, on a machine with no mouse.
std::vector<CliCase> device_value_cases() {
    // The id is checked in steps, each with its own message: a colon must be present, both halves
    // must be hex, the model must be in the catalogue, and the mouse must be attached. Prefixes
    // and short forms are accepted, so 0x1532:0XA3 is reported as 1532:00a3. Unlike a repeat at
    // one level, `-d` before and after the subcommand is allowed and the later, deeper one wins. A
    // threshold of 150 fits the parser's 0..=255, and the missing mouse is reported before its
    // value is judged.
    return {
        {.name = "list with bad device", .args = {"list", "--device", "1532"},
         .err = "Error: invalid argument: expected VID:PID\n", .status = 1},
        {.name = "nonsense device before list", .args = {"--device", "nonsense", "list"},
         .err = "Error: invalid argument: expected VID:PID\n", .status = 1},
        {.name = "info with non-hex device", .args = {"info", "-d", "1532:zz"},
         .err = "Error: invalid argument: expected hex VID:PID\n", .status = 1},
        {.name = "info uncatalogued", .args = {"info", "-d", "1532:ffff"},
         .err = "Error: device 1532:ffff is not yet supported by orlix-hid\n", .status = 1},
        {.name = "info catalogued absent", .args = {"-d", "0x1532:0XA3", "info"},
         .err = "Error: no Razer device with VID:PID 1532:00a3 found on this system\n", .status = 1},
        {.name = "info no mouse", .args = {"info"},
         .err = "Error: no Razer device with VID:PID 1532:0000 found on this system\n", .status = 1},
        {.name = "deepest device wins", .args = {"-d", "1532:00a3", "info", "-d", "1532:0000"},
         .err = "Error: device 1532:0000 is not yet supported by orlix-hid\n", .status = 1},
        {.name = "list no mouse", .args = {"list"}, .out = "No supported Razer devices found.\n"},
        {.name = "threshold checks open first", .args = {"threshold", "150"},
         .err = "Error: no Razer device with VID:PID 1532:0000 found on this system\n", .status = 1},
        {.name = "udev ignores device", .args = {"udev", "show", "--device", "zz"},
         .out = std::string(), .err = std::string(), .status = -1 /* checked below */},
    };
}

// Used for both the help and the error table, since each of their rows can be compared in full.
class ParseCases : public testing::TestWithParam<CliCase> {};
TEST_P(ParseCases, Run) { orlix::test::check_case(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Help, ParseCases, testing::ValuesIn(help_cases()),
                         [](const auto& i) { return orlix::test::case_name(i.param); });
// Row names must be unique within this table only; the Help prefix keeps the other table's names
// separate.
INSTANTIATE_TEST_SUITE_P(Errors, ParseCases, testing::ValuesIn(error_cases()),
                         [](const auto& i) { return orlix::test::case_name(i.param); });

// A suite of its own because its body treats one row differently, which the ParseCases body does
// not do.
class DeviceValueCases : public testing::TestWithParam<CliCase> {};
TEST_P(DeviceValueCases, Run) {
    const CliCase& c = GetParam();
    // A status of -1 marks the row whose output is not compared. `udev show` reports whether the
    // rule and units are installed, so its text depends on the machine running the test. A process
    // that exits normally has a status from 0 to 255, so the marker cannot be mistaken for a real
    // expectation.
    if (c.status == -1) {
        // Runs the command without comparing it to the row; the row's output fields are
        // placeholders here.
        auto r = orlix::test::run_case(c);
        // Status 0 is the point of the row: the device "zz" would be rejected by `list` or `info`,
        // but udev does not use it. The captured stderr is added so that a failure shows why.
        EXPECT_EQ(r.completed.status, 0) << r.completed.err;
        // Without this return the row would go on to check_case with its marker status of -1.
        return;
    }
    orlix::test::check_case(c);
}
// Adding another row with status -1 here reduces it to the exit status check, so use the marker
// only where the output varies by machine.
INSTANTIATE_TEST_SUITE_P(Values, DeviceValueCases, testing::ValuesIn(device_value_cases()),
                         [](const auto& i) { return orlix::test::case_name(i.param); });

}  // namespace
