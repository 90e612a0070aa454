// scroll through the real binary against virtual mice: the exact reports of each read and write
// on a model driven through interface 3 and one on interface 0, models without a motorised
// wheel, failing mice, values outside the accepted words, --json, and the Scroll line of info.
#include <gtest/gtest.h>

#include "cli_case.hpp"

using orlix::test::CliCase;
using orlix::test::frame;

namespace {

// A mice entry is one of these ids alone or followed by comma-separated options: V3 +
// ",scroll-mode=1" sets a starting value, ",status=03@02:96" makes one command fail,
// ",answer=0102@02:96" fixes the bytes sent back. With no options a wheel starts as tactile,
// acceleration off, smart reel on, which the cases without starting values rely on.
const std::string V3 = "1532:0099";      // interface 3
// The same scroll frames are expected here as on V3, so the tables reuse one set of report
// constants for both interfaces.
const std::string V3_PRO = "1532:00aa";  // interface 0, battery and idle as well
// DA2 and V3_X cases always pair NOT_SUPPORTED with empty reports, V3_X showing that a closely
// related model is refused as well.
const std::string DA2 = "1532:007c";     // no motorised wheel
const std::string V3_X = "1532:00b9";    // a Basilisk V3 without the motor

// Although the text speaks of the device reporting, the cases expecting it list no reports: the
// command ends before the mouse is asked anything.
const std::string NOT_SUPPORTED = "Error: device reports the command is not supported\n";
// Expected when a mouse answers with status 03. The refused report still belongs in .reports,
// since it was sent before the answer came back.
const std::string FAILED = "Error: device reported the command failed\n";
// Expected with the deny-open option, where the node cannot be opened and so no report is sent.
const std::string DENIED = "Error: permission denied opening Razer HID node.\n"
                           "Run `orlix udev install` to grant the local user access, or run with "
                           "sudo.\n";

// Every scroll request carries the storage byte 01 first and txn 0x1f.
const std::string GET_MODE = frame(0x1f, 0x02, 0x94, 0x02, "01");
// Each read command is its write command with the top bit set: 0x14 and 0x94 for the mode, 0x16
// and 0x96 for acceleration, 0x17 and 0x97 for smart reel. An option such as status=03@02:96 names
// the same class and command in hex.
const std::string GET_ACCELERATION = frame(0x1f, 0x02, 0x96, 0x02, "01");
const std::string GET_SMART_REEL = frame(0x1f, 0x02, 0x97, 0x02, "01");
// The order is part of the expectation: mode, acceleration, smart reel. It has to stay below the
// three strings it joins, because namespace-scope objects of one file are constructed from top to
// bottom and it would otherwise read them before they exist.
const std::string READ_ALL = GET_MODE + GET_ACCELERATION + GET_SMART_REEL;
// The value is hex text, not a number, and is appended after the storage byte: set(0x14, "01")
// gives frame(0x1f, 0x02, 0x14, 0x02, "01 01").
std::string set(std::uint8_t command, std::string_view value) {
    return frame(0x1f, 0x02, command, 0x02, "01 " + std::string(value));
}
// "00" is tactile and "01" is free.
std::string set_mode(std::string_view value) { return set(0x14, value); }
// "00" is off and "01" is on, for acceleration and smart reel alike.
std::string set_acceleration(std::string_view value) { return set(0x16, value); }
std::string set_smart_reel(std::string_view value) { return set(0x17, value); }

// Builds the whole text output of a plain scroll read. The labels are padded so that the three
// values start in the same column, and the arguments are the words as printed, not the bytes the
// mouse sent.
std::string shown(std::string_view mode, std::string_view acceleration, std::string_view reel) {
    return "Mode:         " + std::string(mode) + "\nAcceleration: " + std::string(acceleration) +
           "\nSmart reel:   " + std::string(reel) + "\n";
}

// Builds the error for a command line that is refused while being parsed. It starts with a
// lower-case "error:" and goes with exit status 2, whereas failures met while running start with
// "Error:" and exit with 1. The usage argument leaves out the program name, which is added here.
std::string usage_error(std::string_view message, std::string_view usage) {
    return "error: " + std::string(message) + "\n\nUsage: orlix " + std::string(usage) +
           "\n\nFor more information, try '--help'.\n";
}
// Starts with a line break and two blanks because it is appended to the message itself, ahead of
// the blank line that usage_error puts before the usage text.
const std::string MODE_WORDS = "\n  [possible values: tactile, free]";
const std::string SWITCH_WORDS = "\n  [possible values: off, on]";

// Rows use designated initialisers, so their fields must follow the order in which CliCase
// declares them or the file does not compile.
std::vector<CliCase> read_cases() {
    // The reports show how far a read got. With status=03@02:96 the second request fails, so smart
    // reel is never asked for; with status=03@02:97 all three requests go out and still no values
    // are printed. In answer=0102@02:96 the first byte is the storage byte and the second, 2, is
    // the value: not 0, so acceleration reads as on. The same bytes for 02:94 are an error, as a
    // mode may only be 0 or 1. Raw strings do not interpret \n, hence the separate literal ending
    // the JSON line.
    return {
        {.name = "defaults on interface 3", .args = {"scroll"}, .out = shown("tactile", "off", "on"),
         .mice = {V3}, .reports = READ_ALL},
        {.name = "set values on interface 0", .args = {"scroll"}, .out = shown("free", "on", "off"),
         .mice = {V3_PRO + ",scroll-mode=1,scroll-acceleration=1,smart-reel=0"},
         .reports = READ_ALL},
        {.name = "any switch value but 0 is on", .args = {"scroll"},
         .out = shown("tactile", "on", "on"), .mice = {V3 + ",answer=0102@02:96"},
         .reports = READ_ALL},
        {.name = "answers in the model's own time", .args = {"scroll"},
         .out = shown("tactile", "off", "on"), .mice = {V3_PRO + ",field-time"},
         .reports = READ_ALL},
        // A mode the wheel cannot have ends the read before the other two are asked for.
        {.name = "unknown mode", .args = {"scroll"},
         .err = "Error: invalid argument: device returned unknown scroll mode\n", .status = 1,
         .mice = {V3 + ",answer=0102@02:94"}, .reports = GET_MODE},
        {.name = "failure ends the read", .args = {"scroll"}, .err = FAILED, .status = 1,
         .mice = {V3_PRO + ",status=03@02:96"}, .reports = GET_MODE + GET_ACCELERATION},
        {.name = "no wheel", .args = {"scroll"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {DA2}, .reports = ""},
        {.name = "V3 X has no motor", .args = {"scroll"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {V3_X}, .reports = ""},
        {.name = "device option picks the wheel", .args = {"-d", "1532:00aa", "scroll"},
         .out = shown("tactile", "off", "on"), .mice = {DA2, V3_PRO}, .reports = READ_ALL},
        {.name = "json", .args = {"--json", "scroll"},
         .out = R"({"scroll":{"mode":"tactile","acceleration":false,"smart_reel":true}})" "\n",
         .mice = {V3}, .reports = READ_ALL},
        {.name = "json failure prints nothing", .args = {"scroll", "--json"}, .err = FAILED,
         .status = 1, .mice = {V3 + ",status=03@02:97"}, .reports = READ_ALL},
    };
}

// A write is one report and nothing more: the setting is not read before or after, and the
// confirmation rests on the mouse accepting that report.
std::vector<CliCase> write_cases() {
    // JSON output holds just the setting that was written, as a word for the mode and as true or
    // false for a switch. When the mouse refuses, the report is listed but .out stays unset, so no
    // confirmation is expected in either format.
    return {
        {.name = "mode free on interface 3", .args = {"scroll", "mode", "free"},
         .out = "Scroll mode set to free\n", .mice = {V3}, .reports = set_mode("01")},
        {.name = "mode tactile on interface 3", .args = {"scroll", "mode", "tactile"},
         .out = "Scroll mode set to tactile\n", .mice = {V3}, .reports = set_mode("00")},
        {.name = "acceleration on on interface 3", .args = {"scroll", "acceleration", "on"},
         .out = "Scroll acceleration set to on\n", .mice = {V3}, .reports = set_acceleration("01")},
        {.name = "acceleration off on interface 3", .args = {"scroll", "acceleration", "off"},
         .out = "Scroll acceleration set to off\n", .mice = {V3},
         .reports = set_acceleration("00")},
        {.name = "smart reel off on interface 3", .args = {"scroll", "smart-reel", "off"},
         .out = "Smart reel set to off\n", .mice = {V3}, .reports = set_smart_reel("00")},
        {.name = "smart reel on on interface 3", .args = {"scroll", "smart-reel", "on"},
         .out = "Smart reel set to on\n", .mice = {V3}, .reports = set_smart_reel("01")},
        {.name = "mode free on interface 0", .args = {"scroll", "mode", "free"},
         .out = "Scroll mode set to free\n", .mice = {V3_PRO}, .reports = set_mode("01")},
        {.name = "acceleration on on interface 0", .args = {"scroll", "acceleration", "on"},
         .out = "Scroll acceleration set to on\n", .mice = {V3_PRO},
         .reports = set_acceleration("01")},
        {.name = "smart reel off on interface 0", .args = {"scroll", "smart-reel", "off"},
         .out = "Smart reel set to off\n", .mice = {V3_PRO}, .reports = set_smart_reel("00")},
        // Words in any letter case; the confirmation shows them in lower case.
        {.name = "mode in capitals", .args = {"scroll", "mode", "FREE"},
         .out = "Scroll mode set to free\n", .mice = {V3}, .reports = set_mode("01")},
        {.name = "mode in mixed case", .args = {"scroll", "mode", "tActile"},
         .out = "Scroll mode set to tactile\n", .mice = {V3}, .reports = set_mode("00")},
        {.name = "switch in mixed case", .args = {"scroll", "smart-reel", "Off"},
         .out = "Smart reel set to off\n", .mice = {V3}, .reports = set_smart_reel("00")},
        {.name = "mouse refuses", .args = {"scroll", "mode", "free"}, .err = FAILED, .status = 1,
         .mice = {V3 + ",status=03"}, .reports = set_mode("01")},
        {.name = "no wheel for mode", .args = {"scroll", "mode", "free"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "no wheel for smart reel", .args = {"scroll", "smart-reel", "on"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {V3_X}, .reports = ""},
        {.name = "denied", .args = {"scroll", "acceleration", "on"}, .err = DENIED, .status = 1,
         .mice = {V3 + ",deny-open"}, .reports = ""},
        {.name = "json mode", .args = {"--json", "scroll", "mode", "Free"},
         .out = R"({"scroll":{"mode":"free"}})" "\n", .mice = {V3}, .reports = set_mode("01")},
        {.name = "json switch", .args = {"scroll", "acceleration", "off", "--json"},
         .out = R"({"scroll":{"acceleration":false}})" "\n", .mice = {V3},
         .reports = set_acceleration("00")},
        {.name = "json refused prints nothing", .args = {"--json", "scroll", "smart-reel", "on"},
         .err = FAILED, .status = 1, .mice = {V3 + ",status=03"}, .reports = set_smart_reel("01")},
    };
}

// The words are checked before anything else, so nothing reaches the mouse.
std::vector<CliCase> usage_cases() {
    // Shared by the mode rows. The unknown setting row shows the usage of scroll itself instead,
    // because parsing stops before any subcommand is chosen.
    const std::string mode_usage = "scroll mode [OPTIONS] <MODE>";
    // Each row uses a V3, a model that has the wheel, so the empty reports come from the refused
    // command line and not from the model. Letter case is forgiven but blanks are not trimmed:
    // "FREE" is accepted in write_cases while "free " is refused here and quoted back with its
    // blank. The last row fixes the order of the checks: a bad word on a mouse that cannot be
    // opened gives the usage error and status 2, not DENIED and status 1.
    return {
        {.name = "unknown mode", .args = {"scroll", "mode", "fast"},
         .err = usage_error("invalid value 'fast' for '<MODE>'" + MODE_WORDS, mode_usage),
         .status = 2, .mice = {V3}, .reports = ""},
        {.name = "switch word for the mode", .args = {"scroll", "mode", "on"},
         .err = usage_error("invalid value 'on' for '<MODE>'" + MODE_WORDS, mode_usage),
         .status = 2, .mice = {V3}, .reports = ""},
        {.name = "unknown switch", .args = {"scroll", "acceleration", "yes"},
         .err = usage_error("invalid value 'yes' for '<STATE>'" + SWITCH_WORDS,
                            "scroll acceleration [OPTIONS] <STATE>"),
         .status = 2, .mice = {V3}, .reports = ""},
        {.name = "number for a switch", .args = {"scroll", "smart-reel", "1"},
         .err = usage_error("invalid value '1' for '<STATE>'" + SWITCH_WORDS,
                            "scroll smart-reel [OPTIONS] <STATE>"),
         .status = 2, .mice = {V3}, .reports = ""},
        {.name = "empty mode", .args = {"scroll", "mode", ""},
         .err = usage_error("invalid value '' for '<MODE>'" + MODE_WORDS, mode_usage),
         .status = 2, .mice = {V3}, .reports = ""},
        {.name = "word with a blank", .args = {"scroll", "mode", "free "},
         .err = usage_error("invalid value 'free ' for '<MODE>'" + MODE_WORDS, mode_usage),
         .status = 2, .mice = {V3}, .reports = ""},
        {.name = "missing mode", .args = {"scroll", "mode"},
         .err = usage_error("the following required arguments were not provided:\n  <MODE>",
                            mode_usage),
         .status = 2, .mice = {V3}, .reports = ""},
        {.name = "unknown setting", .args = {"scroll", "speed", "on"},
         .err = usage_error("unrecognized subcommand 'speed'", "scroll [OPTIONS] [COMMAND]"),
         .status = 2, .mice = {V3}, .reports = ""},
        {.name = "second value", .args = {"scroll", "mode", "free", "tactile"},
         .err = usage_error("unexpected argument 'tactile' found", mode_usage), .status = 2,
         .mice = {V3}, .reports = ""},
        {.name = "refused word on a denied mouse", .args = {"scroll", "mode", "fast"},
         .err = usage_error("invalid value 'fast' for '<MODE>'" + MODE_WORDS, mode_usage),
         .status = 2, .mice = {V3 + ",deny-open"}, .reports = ""},
    };
}

// These rows list neither mice nor reports and set .bare instead, as help needs no device.
std::vector<CliCase> help_cases() {
    // The options block is the same at both command levels, so a change to a global option's help
    // text is made once here. Adjacent literals are joined without a separator, so the column
    // spacing and the blanks at the split points have to be kept exactly.
    const std::string options =
        "Options:\n"
        "  -v, --verbose...        Increase log verbosity. -v = info, -vv = debug, -vvv = trace\n"
        "  -d, --device <VID:PID>  Target a specific device as `VID:PID` in hex (e.g. "
        "`1532:00a3`). Default: first supported\n"
        "      --json              Print the result as one JSON document instead of text\n"
        "      --profile <FILE>    Profile file to read and write. Default: "
        "$XDG_CONFIG_HOME/orlix/profile.toml\n"
        "      --save              Also record the setting in the profile once the mouse has "
        "accepted it\n"
        "  -h, --help              Print help\n";
    // The rows reach help in three ways, through --help, the help subcommand and -h, and all of
    // them end in the same full options block.
    return {
        {.name = "scroll", .args = {"scroll", "--help"},
         .out = "Read the scroll wheel's mode, acceleration and smart reel, or set one of them\n\n"
                "Usage: orlix scroll [OPTIONS] [COMMAND]\n\n"
                "Commands:\n"
                "  mode          Set the wheel to turn in tactile steps or to spin freely\n"
                "  acceleration  Turn scroll acceleration on or off\n"
                "  smart-reel    Turn smart reel (free spin while the wheel turns fast) on or off\n"
                "  help          Print this message or the help of the given subcommand(s)\n\n" +
                options,
         .bare = true},
        {.name = "mode", .args = {"help", "scroll", "mode"},
         .out = "Set the wheel to turn in tactile steps or to spin freely\n\n"
                "Usage: orlix scroll mode [OPTIONS] <MODE>\n\n"
                "Arguments:\n"
                "  <MODE>  [possible values: tactile, free]\n\n" +
                options,
         .bare = true},
        {.name = "smart reel", .args = {"scroll", "smart-reel", "-h"},
         .out = "Turn smart reel (free spin while the wheel turns fast) on or off\n\n"
                "Usage: orlix scroll smart-reel [OPTIONS] <STATE>\n\n"
                "Arguments:\n"
                "  <STATE>  [possible values: off, on]\n\n" +
                options,
         .bare = true},
    };
}

// Several runs against one mouse: the wheel keeps what was written.
std::vector<CliCase> session_cases() {
    // "$0" in the scripts stands for the program under test. The first script chains with &&, so a
    // failed write would stop it before the read; its six reports are three writes in script order
    // and then READ_ALL. The second uses a semicolon, so the read runs even though the word before
    // it was refused. A shell returns the status of its last command, which is why that row has an
    // expected error text but sets no .status.
    return {
        {.name = "writes then read",
         .out = "Scroll mode set to free\nSmart reel set to off\nScroll acceleration set to on\n" +
                shown("free", "on", "off"),
         .mice = {V3},
         .reports = set_mode("01") + set_smart_reel("00") + set_acceleration("01") + READ_ALL,
         .shell = R"("$0" scroll mode free && "$0" scroll smart-reel off && )"
                  R"("$0" scroll acceleration on && "$0" scroll)"},
        {.name = "refused word leaves the wheel",
         .out = shown("tactile", "off", "on"),
         .err = usage_error("invalid value 'spin' for '<MODE>'" + MODE_WORDS,
                            "scroll mode [OPTIONS] <MODE>"),
         .mice = {V3}, .reports = READ_ALL, .shell = R"("$0" scroll mode spin; "$0" scroll)"},
    };
}

// info: one Scroll line after Poll on the models with the wheel; it is best effort like the
// settings after it, so a failed read leaves the line out and the report goes on.
const std::string V3_HEAD = "orlix:    {BUILD_ID}\n"
                            "Device:   Razer Basilisk V3\n"
                            "Firmware: v1.0\n"
                            "Serial:   SIM0099-1\n"
                            "DPI:      800x800\n"
                            "Poll:     1000 Hz\n";
// Follows the place of the Scroll line in the text report. "Brightness (Scroll)" is a separate
// setting and stays even when the Scroll line is left out.
const std::string V3_TAIL = "Brightness (Logo): 255\n"
                            "Brightness (Scroll): 255\n"
                            "Brightness (Matrix): 255\n"
                            "Stages:   active=stage 1 [800x800, 1600x1600, 3200x3200]\n";
// Four requests, as many as the lines from Firmware to Poll. They come ahead of the scroll reads,
// just as those lines come ahead of the Scroll line.
const std::string V3_BEFORE = frame(0x1f, 0x00, 0x81, 0x02) + frame(0x1f, 0x00, 0x82, 0x16) +
                              frame(0x1f, 0x04, 0x85, 0x07, "01") + frame(0x1f, 0x00, 0x85, 0x01);
// Three requests that differ only in their last byte and then a fourth, matching in number the
// three brightness lines and the Stages line. Expecting them after a failed scroll read is what
// proves that info carried on.
const std::string V3_AFTER = frame(0x1f, 0x0f, 0x84, 0x03, "01 04") +
                             frame(0x1f, 0x0f, 0x84, 0x03, "01 01") +
                             frame(0x1f, 0x0f, 0x84, 0x03, "01 00") +
                             frame(0x1f, 0x04, 0x86, 0x26, "01");

// The errors that end scroll with status 1 are swallowed here, so no row sets .err or .status.
std::vector<CliCase> info_cases() {
    // The line is all or nothing: with status=03@02:97 mode and acceleration have already been
    // read, yet neither is shown. A bad mode, whether an unknown value such as 7 or a failed
    // request, skips the other two reads, leaving only GET_MODE between V3_BEFORE and V3_AFTER. In
    // JSON a failed read removes the scroll member altogether instead of setting it to null. The
    // ids there are decimal: 0x1532 is 5426 and 0x0099 is 153.
    return {
        {.name = "line after poll", .args = {"info"},
         .out = V3_HEAD + "Scroll:   free, acceleration on, smart reel off\n" + V3_TAIL,
         .mice = {V3 + ",scroll-mode=1,scroll-acceleration=1,smart-reel=0"},
         .reports = V3_BEFORE + READ_ALL + V3_AFTER},
        {.name = "failed read leaves the line out", .args = {"info"}, .out = V3_HEAD + V3_TAIL,
         .mice = {V3 + ",status=03@02:97"}, .reports = V3_BEFORE + READ_ALL + V3_AFTER},
        {.name = "unknown mode leaves the line out", .args = {"info"}, .out = V3_HEAD + V3_TAIL,
         .mice = {V3 + ",answer=0107@02:94"}, .reports = V3_BEFORE + GET_MODE + V3_AFTER},
        {.name = "json member after poll", .args = {"info", "--json"},
         .out = R"({"version":"{BUILD_ID}","name":"Razer Basilisk V3","id":"1532:0099",)"
                R"("vendor_id":5426,"product_id":153,"firmware":{"major":1,"minor":0},)"
                R"("serial":"SIM0099-1","dpi":{"x":800,"y":800},"poll":{"hz":1000},)"
                R"("scroll":{"mode":"tactile","acceleration":true,"smart_reel":true},)"
                R"("brightness":{"logo":255,"scroll":255,"matrix":255},"stages":{"active":1,"list":)"
                R"([{"x":800,"y":800},{"x":1600,"y":1600},{"x":3200,"y":3200}]}})"
                "\n",
         .mice = {V3 + ",scroll-acceleration=1"}, .reports = V3_BEFORE + READ_ALL + V3_AFTER},
        {.name = "json without the member when the read fails", .args = {"--json", "info"},
         .out = R"({"version":"{BUILD_ID}","name":"Razer Basilisk V3","id":"1532:0099",)"
                R"("vendor_id":5426,"product_id":153,"firmware":{"major":1,"minor":0},)"
                R"("serial":"SIM0099-1","dpi":{"x":800,"y":800},"poll":{"hz":1000},)"
                R"("brightness":{"logo":255,"scroll":255,"matrix":255},"stages":{"active":1,"list":)"
                R"([{"x":800,"y":800},{"x":1600,"y":1600},{"x":3200,"y":3200}]}})"
                "\n",
         .mice = {V3 + ",status=05@02:94"}, .reports = V3_BEFORE + GET_MODE + V3_AFTER},
    };
}

// The fixture holds no state of its own; everything a run needs and expects is in its CliCase row.
class ScrollCases : public testing::TestWithParam<CliCase> {};
TEST_P(ScrollCases, Run) { orlix::test::check_case(GetParam()); }

// GoogleTest accepts only letters, digits and underscores in a parameter name and requires names
// to be unique within one instantiation, so rows of the same table need distinct names.
auto row_name = [](const auto& i) { return orlix::test::case_name(i.param); };
// The first argument prefixes the test names, which lets "unknown mode" appear in both the read
// and the usage table. A new table needs its own line here, otherwise its rows never run. ValuesIn
// copies the rows, so passing a temporary vector is fine.
INSTANTIATE_TEST_SUITE_P(Read, ScrollCases, testing::ValuesIn(read_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Write, ScrollCases, testing::ValuesIn(write_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Usage, ScrollCases, testing::ValuesIn(usage_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Help, ScrollCases, testing::ValuesIn(help_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Session, ScrollCases, testing::ValuesIn(session_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Info, ScrollCases, testing::ValuesIn(info_cases()), row_name);

}  // namespace
