// brightness and effect through the real binary: the exact reports each writes, what it prints,
// and which failure wins when several apply.
#include <gtest/gtest.h>

#include "cli_case.hpp"

using orlix::test::CliCase;
using orlix::test::frame;

namespace {

// Lighting: DeathAdder V2 Pro (Wired) all seven effects on Logo (0x04), txn 0x3f; Basilisk V3
// static, spectrum and wave on Logo, Scroll (0x01) and Matrix, txn 0x1f; Basilisk V3 Pro 35K Phantom Green
// (Wired) Scroll only, txn 0x1f; Naga Trinity static only on Matrix (0x00), txn 0x1f; Orochi
// 2011 none.
const std::string DEATHADDER = "1532:007c";
// Its effect list is shorter than the DeathAdder's, so `effect none` is refused while spectrum,
// static and wave pass. Its 0x1f txn also shows that a row reached this model: with both mice
// attached, `-d 1532:0099` must give 0x1f instead of the DeathAdder's 0x3f.
const std::string BASILISK = "1532:0099";
// Having no Logo zone, it gets LED 0x01 when no zone is typed, but `brightness logo 5` must still
// fail on it.
const std::string PHANTOM = "1532:00d6";
// The txn depends on the request as well as the model here: effect rows expect 0x1f, brightness
// rows 0x3f. Copying the id from one kind of row to the other breaks the expected bytes.
const std::string TRINITY = "1532:0067";
// Lighting commands end in NO_LIGHTING here before the zone is looked at, but after the colour has
// been parsed.
const std::string UNLIT = "1532:0013";  // Orochi 2011
// Its two side zones let a row feed back the answer of one side while the other was asked for.
const std::string LANCEHEAD = "1532:0059";  // Logo, Scroll, Left, Right; txn 0x3f
// With no zone typed, its first listed zone, Scroll (0x01), is used and not Left.
const std::string NAGA_X = "1532:0096";     // Scroll, Left, on interface 3; txn 0x1f

// This text has two sources: the model's own effect list, as with `effect none` on the Basilisk,
// and a status of 05 from the mouse, as in the rows with `status=05`.
const std::string NOT_SUPPORTED = "Error: device reports the command is not supported\n";
// Expected where the mouse spec carries `status=03`. Such an answer is final: the request appears
// once in the expected reports and is not repeated.
const std::string FAILED = "Error: device reported the command failed\n";
const std::string NO_LIGHTING = "Error: device has no lighting\n";
// The product id reads 0000 because no device was chosen with `-d`; the rows using this text
// attach no mouse.
const std::string NO_MOUSE = "Error: no Razer device with VID:PID 1532:0000 found on this system\n";
// Comes from the `deny-open` mice. It is printed ahead of a colour error, since opening the node
// precedes parsing the colour.
const std::string DENIED = "Error: permission denied opening Razer HID node.\n"
                           "Run `orlix udev install` to grant the local user access, or run with "
                           "sudo.\n";

/// One effect request (class 0x0f, command 0x02) on the DeathAdder's lighting txn.
std::string effect(std::uint8_t size, std::string_view args) {
    // `size` is the length the report declares, not the number of bytes in `args`: spectrum passes
    // 6 with three bytes, "01 04 03", while static passes 9 and spells out all nine. The txn is
    // fixed at 0x3f, so rows for 0x1f models call frame() directly.
    return frame(0x3f, 0x0f, 0x02, size, args);
}

// In the one-report effects, argument byte 2 selects the effect and byte 5 counts the colours that
// follow. Static ff8000 is "01 04 01 00 00 01 ff 80 00": effect 01, one colour. Dual breath has 02
// in byte 5, then 01 02 03 from the hex colour and 0a 0b 0c from the decimal 10,11,12, which makes
// twelve bytes. Random, single and dual breath share effect 02 and differ in the bytes after it.
std::vector<CliCase> effect_cases() {
    const std::vector<std::string> da = {DEATHADDER};
    // Reactive speed sits in byte 4 and is clamped to 1..4: 0 becomes 01, 3 stays 03, 7 and 255
    // become 04, and leaving it out gives 02. The Trinity's static takes two requests, command
    // 0x02 and then 0x03, whose 14 bytes are five of header plus the colour three times. A suffix
    // such as `@0f:02` ties a forced status to one class and command, so the rows can fail each
    // request in turn: failing the first must keep the second from being sent.
    return {
        {.name = "none", .args = {"effect", "none"}, .mice = da,
         .reports = effect(6, "01 04 00")},
        {.name = "static", .args = {"effect", "static", "ff8000"}, .mice = da,
         .reports = effect(9, "01 04 01 00 00 01 ff 80 00")},
        {.name = "spectrum", .args = {"effect", "spectrum"}, .mice = da,
         .reports = effect(6, "01 04 03")},
        {.name = "breath-random", .args = {"effect", "breath-random"}, .mice = da,
         .reports = effect(6, "01 04 02")},
        {.name = "breath-single", .args = {"effect", "breath-single", "102030"}, .mice = da,
         .reports = effect(9, "01 04 02 01 00 01 10 20 30")},
        {.name = "breath-dual", .args = {"effect", "breath-dual", "010203", "10,11,12"},
         .mice = da, .reports = effect(12, "01 04 02 02 00 02 01 02 03 0a 0b 0c")},
        {.name = "reactive default speed", .args = {"effect", "reactive", "00ff00"}, .mice = da,
         .reports = effect(9, "01 04 05 00 02 01 00 ff 00")},
        {.name = "reactive speed 0", .args = {"effect", "reactive", "00ff00", "0"}, .mice = da,
         .reports = effect(9, "01 04 05 00 01 01 00 ff 00")},
        {.name = "reactive speed 3", .args = {"effect", "reactive", "00ff00", "3"}, .mice = da,
         .reports = effect(9, "01 04 05 00 03 01 00 ff 00")},
        {.name = "reactive speed 7", .args = {"effect", "reactive", "00ff00", "7", "logo"},
         .mice = da, .reports = effect(9, "01 04 05 00 04 01 00 ff 00")},
        {.name = "reactive speed 255", .args = {"effect", "reactive", "00ff00", "255"}, .mice = da,
         .reports = effect(9, "01 04 05 00 04 01 00 ff 00")},
        {.name = "second zone on its model txn", .args = {"effect", "static", "1,2,3", "scroll"},
         .mice = {BASILISK}, .reports = frame(0x1f, 0x0f, 0x02, 9, "01 01 01 00 00 01 01 02 03")},
        {.name = "effect outside the model list", .args = {"effect", "none"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = {BASILISK}, .reports = ""},
        {.name = "failing exchange", .args = {"effect", "spectrum"}, .err = FAILED, .status = 1,
         .mice = {DEATHADDER + ",status=03"}, .reports = effect(6, "01 04 03")},
        {.name = "trinity static is a custom frame", .args = {"effect", "static", "ff8000", "matrix"},
         .mice = {TRINITY},
         .reports = frame(0x1f, 0x0f, 0x02, 6, "00 00 08") +
                    frame(0x1f, 0x0f, 0x03, 14, "00 00 00 00 02 ff 80 00 ff 80 00 ff 80 00")},
        {.name = "trinity frame stops at a failed first request",
         .args = {"effect", "static", "ff8000", "matrix"}, .err = FAILED, .status = 1,
         .mice = {TRINITY + ",status=03@0f:02"}, .reports = frame(0x1f, 0x0f, 0x02, 6, "00 00 08")},
        {.name = "trinity frame row failing", .args = {"effect", "static", "ff8000", "matrix"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {TRINITY + ",status=05@0f:03"},
         .reports = frame(0x1f, 0x0f, 0x02, 6, "00 00 08") +
                    frame(0x1f, 0x0f, 0x03, 14, "00 00 00 00 02 ff 80 00 ff 80 00 ff 80 00")},
        {.name = "trinity spectrum", .args = {"effect", "spectrum", "matrix"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = {TRINITY}, .reports = ""},
        {.name = "trinity reactive", .args = {"effect", "reactive", "ff0000", "1", "matrix"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {TRINITY}, .reports = ""},
        {.name = "effect without lighting", .args = {"effect", "spectrum"}, .err = NO_LIGHTING,
         .status = 1, .mice = {UNLIT}, .reports = ""},
        {.name = "device option picks the model", .args = {"-d", "1532:0099", "effect", "spectrum"},
         .mice = {DEATHADDER, BASILISK}, .reports = frame(0x1f, 0x0f, 0x02, 6, "01 04 03")},
    };
}

// Besides the spellings accepted, these rows fix the order of checks: finding and opening the
// mouse, then the colour, then whether the model has lighting. The colour also precedes the zone
// and the effect list. Rows with two faults prove it: "fff" on a model without lighting reports
// the colour, and only a good colour gets as far as NO_LIGHTING.
std::vector<CliCase> colour_cases() {
    const std::vector<std::string> da = {DEATHADDER};
    // Hex FF8000 and decimal 255,128,0 are the same colour, so the differently spelt rows must
    // produce identical bytes.
    const std::string orange = effect(9, "01 04 01 00 00 01 ff 80 00");
    // Leading hashes and outer blanks are dropped, and errors quote what is left: "#fff" is
    // reported as fff. A comma selects the decimal form, whose parts are not trimmed, so the blank
    // in "255, 128, 0" is an invalid digit. A plus sign is accepted, even inside a hex pair:
    // "+f+f+f" is six characters, three pairs of "+f", hence 0f 0f 0f. A minus sign is not. With
    // two bad colours the first one's message is shown: "0,-1,0" before "1,2".
    return {
        {.name = "hashes and capitals", .args = {"effect", "static", "##FF8000"}, .mice = da,
         .reports = orange},
        {.name = "blanks around", .args = {"effect", "static", " ff8000\t"}, .mice = da,
         .reports = orange},
        {.name = "signed decimals", .args = {"effect", "static", "+255,+128,+0"}, .mice = da,
         .reports = orange},
        {.name = "one-digit hex pairs", .args = {"effect", "breath-single", "+f+f+f"}, .mice = da,
         .reports = effect(9, "01 04 02 01 00 01 0f 0f 0f")},
        {.name = "blanks after commas", .args = {"effect", "static", "255, 128, 0"},
         .err = "Error: invalid digit found in string\n", .status = 1, .mice = da, .reports = ""},
        {.name = "two components", .args = {"effect", "static", "1,2"},
         .err = "Error: expected r,g,b\n", .status = 1, .mice = da, .reports = ""},
        {.name = "too large", .args = {"effect", "reactive", "256,0,0"},
         .err = "Error: number too large to fit in target type\n", .status = 1, .mice = da,
         .reports = ""},
        {.name = "empty component", .args = {"effect", "static", ",0,0"},
         .err = "Error: cannot parse integer from empty string\n", .status = 1, .mice = da,
         .reports = ""},
        {.name = "three hex digits", .args = {"effect", "static", "#fff"},
         .err = "Error: expected 6 hex digits or r,g,b; got fff\n", .status = 1, .mice = da,
         .reports = ""},
        {.name = "lone hash", .args = {"effect", "static", "#"},
         .err = "Error: expected 6 hex digits or r,g,b; got \n", .status = 1, .mice = da,
         .reports = ""},
        {.name = "first dual colour decides", .args = {"effect", "breath-dual", "0,-1,0", "1,2"},
         .err = "Error: invalid digit found in string\n", .status = 1, .mice = da, .reports = ""},
        {.name = "second dual colour", .args = {"effect", "breath-dual", "ff0000", "1,2"},
         .err = "Error: expected r,g,b\n", .status = 1, .mice = da, .reports = ""},
        {.name = "colour before zone", .args = {"effect", "static", "#12345g", "nowhere"},
         .err = "Error: invalid digit found in string\n", .status = 1, .mice = da, .reports = ""},
        {.name = "colour before effect list", .args = {"effect", "breath-single", "xyz"},
         .err = "Error: expected 6 hex digits or r,g,b; got xyz\n", .status = 1,
         .mice = {BASILISK}, .reports = ""},
        {.name = "colour before no lighting", .args = {"effect", "static", "fff"},
         .err = "Error: expected 6 hex digits or r,g,b; got fff\n", .status = 1,
         .mice = {UNLIT}, .reports = ""},
        {.name = "good colour without lighting", .args = {"effect", "static", "fff000"},
         .err = NO_LIGHTING, .status = 1, .mice = {UNLIT}, .reports = ""},
        {.name = "no mouse wins over colour", .args = {"effect", "static", "fff"}, .err = NO_MOUSE,
         .status = 1},
        {.name = "denied open wins over colour", .args = {"effect", "static", "fff"}, .err = DENIED,
         .status = 1, .mice = {DEATHADDER + ",deny-open"}, .reports = ""},
    };
}

// A zone matches on its whole name, ignoring case, with no trimming and no abbreviations: "lOgO"
// passes, while "log", "Logos" and "logo " do not. The error repeats the argument as typed,
// including a trailing blank or non-ASCII letters. A name that exists on other models, such as
// scroll, is just as unknown on the DeathAdder.
std::vector<CliCase> zone_cases() {
    const std::vector<std::string> da = {DEATHADDER};
    // Shared by the upper and lower case rows, since the spelling of the zone must not change the
    // request.
    const std::string spectrum = effect(6, "01 04 03");
    return {
        {.name = "upper case", .args = {"effect", "spectrum", "LOGO"}, .mice = da,
         .reports = spectrum},
        {.name = "lower case", .args = {"effect", "spectrum", "logo"}, .mice = da,
         .reports = spectrum},
        {.name = "mixed case brightness", .args = {"brightness", "lOgO", "9"},
         .out = "Brightness set to 9\n", .mice = da,
         .reports = frame(0x3f, 0x0f, 0x04, 3, "01 04 09")},
        {.name = "trailing blank", .args = {"effect", "spectrum", "logo "},
         .err = "Error: unknown zone logo \n", .status = 1, .mice = da, .reports = ""},
        {.name = "prefix", .args = {"effect", "spectrum", "log"}, .err = "Error: unknown zone log\n",
         .status = 1, .mice = da, .reports = ""},
        {.name = "longer", .args = {"brightness", "Logos"}, .err = "Error: unknown zone Logos\n",
         .status = 1, .mice = da, .reports = ""},
        {.name = "empty name", .args = {"effect", "none", ""}, .err = "Error: unknown zone \n",
         .status = 1, .mice = da, .reports = ""},
        {.name = "zone of another model", .args = {"effect", "spectrum", "scroll"},
         .err = "Error: unknown zone scroll\n", .status = 1, .mice = da, .reports = ""},
        {.name = "non-ASCII name echoed as typed", .args = {"brightness", "LOGÖ"},
         .err = "Error: unknown zone LOGÖ\n", .status = 1, .mice = da, .reports = ""},
        {.name = "no lighting whatever the zone", .args = {"effect", "none", "nowhere"},
         .err = NO_LIGHTING, .status = 1, .mice = {UNLIT}, .reports = ""},
    };
}

// Without a typed zone the default (logo) is used; a model without a Logo zone gets its first
// zone instead, while a zone the user typed is never replaced.
std::vector<CliCase> default_zone_cases() {
    // Lower case because the message echoes the argument; the row that types LOGO therefore spells
    // out its own text.
    const std::string unknown_logo = "Error: unknown zone logo\n";
    // The default and a typed "logo" are the same word, so the program has to know whether the
    // user gave it. On the Phantom, a plain `brightness` reads LED 01, but `brightness logo 5` is
    // an error. The fallback also applies to effects: untyped static on the Trinity gives the same
    // two requests as with "matrix". Reads use command 0x84, the set command 0x04 with its high
    // bit on. Where the mouse spec names no brightness, the expected reading is 255.
    return {
        {.name = "logo model read", .args = {"brightness"}, .out = "255\n", .mice = {BASILISK},
         .reports = frame(0x1f, 0x0f, 0x84, 3, "01 04")},
        {.name = "logo model effect", .args = {"effect", "spectrum"}, .mice = {BASILISK},
         .reports = frame(0x1f, 0x0f, 0x02, 6, "01 04 03")},
        {.name = "scroll only model read", .args = {"brightness"}, .out = "255\n",
         .mice = {PHANTOM}, .reports = frame(0x1f, 0x0f, 0x84, 3, "01 01")},
        {.name = "scroll only model effect", .args = {"effect", "static", "010203"},
         .mice = {PHANTOM}, .reports = frame(0x1f, 0x0f, 0x02, 9, "01 01 01 00 00 01 01 02 03")},
        {.name = "scroll and left model read", .args = {"brightness"}, .out = "255\n",
         .mice = {NAGA_X}, .reports = frame(0x1f, 0x0f, 0x84, 3, "01 01")},
        {.name = "matrix only model read", .args = {"brightness"}, .out = "33\n",
         .mice = {TRINITY + ",brightness=33"}, .reports = frame(0x3f, 0x0f, 0x84, 3, "01 00")},
        {.name = "matrix only model static", .args = {"effect", "static", "ff8000"},
         .mice = {TRINITY},
         .reports = frame(0x1f, 0x0f, 0x02, 6, "00 00 08") +
                    frame(0x1f, 0x0f, 0x03, 14, "00 00 00 00 02 ff 80 00 ff 80 00 ff 80 00")},
        {.name = "matrix only model effect outside its list", .args = {"effect", "spectrum"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {TRINITY}, .reports = ""},
        {.name = "typed logo is kept", .args = {"brightness", "logo", "5"}, .err = unknown_logo,
         .status = 1, .mice = {PHANTOM}, .reports = ""},
        {.name = "typed logo is kept for effects", .args = {"effect", "static", "ff8000", "logo"},
         .err = unknown_logo, .status = 1, .mice = {TRINITY}, .reports = ""},
        {.name = "typed LOGO is kept", .args = {"brightness", "LOGO"},
         .err = "Error: unknown zone LOGO\n", .status = 1, .mice = {TRINITY}, .reports = ""},
        {.name = "no lighting", .args = {"brightness"}, .err = NO_LIGHTING, .status = 1,
         .mice = {UNLIT}, .reports = ""},
    };
}

// A value makes the command a set, its absence a read, and 0 counts as a value. Arguments fill in
// order, zone first, so in `brightness 200` the number is taken for a zone. The value is sent as
// one byte after storage and LED id: 128 goes out as 80, 10 as 0a.
std::vector<CliCase> brightness_cases() {
    const std::vector<std::string> da = {DEATHADDER};
    // A read answer counts only if it names the LED asked for. `answer=0110c8@1` spoils the first
    // exchange, so a second request follows and 255 is printed, not c8 (200). Without the `@1`
    // each answer is wrong, and the program gives up after five requests. An error status or a
    // vanished mouse is not retried: those rows expect a single request.
    return {
        {.name = "set", .args = {"brightness", "logo", "128"}, .out = "Brightness set to 128\n",
         .mice = da, .reports = frame(0x3f, 0x0f, 0x04, 3, "01 04 80")},
        {.name = "set 0 is no read", .args = {"brightness", "logo", "0"},
         .out = "Brightness set to 0\n", .mice = da,
         .reports = frame(0x3f, 0x0f, 0x04, 3, "01 04 00")},
        {.name = "read", .args = {"brightness"}, .out = "77\n", .mice = {DEATHADDER + ",brightness=77"},
         .reports = frame(0x3f, 0x0f, 0x84, 3, "01 04")},
        // Bytes 0 and 1 repeat the storage byte and LED id asked for; 3 on are not read.
        {.name = "read takes only byte 2", .args = {"brightness", "logo"}, .out = "200\n",
         .mice = {DEATHADDER + ",answer=0104c8fd7f@0f:84"},
         .reports = frame(0x3f, 0x0f, 0x84, 3, "01 04")},
        // An answer for another LED (here the right side's) is asked again, never shown.
        {.name = "another zone's answer is asked again", .args = {"brightness", "left"},
         .out = "255\n", .mice = {LANCEHEAD + ",answer=0110c8@1"},
         .reports = frame(0x3f, 0x0f, 0x84, 3, "01 11") + frame(0x3f, 0x0f, 0x84, 3, "01 11")},
        {.name = "never the zone asked for", .args = {"brightness", "left"},
         .err = "Error: response did not match request (class/cmd/seq mismatch)\n", .status = 1,
         .mice = {LANCEHEAD + ",answer=0110c8"},
         .reports = frame(0x3f, 0x0f, 0x84, 3, "01 11") + frame(0x3f, 0x0f, 0x84, 3, "01 11") +
                    frame(0x3f, 0x0f, 0x84, 3, "01 11") + frame(0x3f, 0x0f, 0x84, 3, "01 11") +
                    frame(0x3f, 0x0f, 0x84, 3, "01 11")},
        {.name = "scroll on its model txn", .args = {"brightness", "Scroll", "5"},
         .out = "Brightness set to 5\n", .mice = {PHANTOM},
         .reports = frame(0x1f, 0x0f, 0x04, 3, "01 01 05")},
        {.name = "second zone read", .args = {"brightness", "scroll"}, .out = "255\n",
         .mice = {BASILISK}, .reports = frame(0x1f, 0x0f, 0x84, 3, "01 01")},
        // Side zones: LED 0x11 is the left side, 0x10 the right.
        {.name = "left side", .args = {"brightness", "left", "10"},
         .out = "Brightness set to 10\n", .mice = {LANCEHEAD},
         .reports = frame(0x3f, 0x0f, 0x04, 3, "01 11 0a")},
        {.name = "right side", .args = {"brightness", "right", "10"},
         .out = "Brightness set to 10\n", .mice = {LANCEHEAD},
         .reports = frame(0x3f, 0x0f, 0x04, 3, "01 10 0a")},
        {.name = "left side of the naga x on interface 3", .args = {"brightness", "left"},
         .out = "255\n", .mice = {NAGA_X}, .reports = frame(0x1f, 0x0f, 0x84, 3, "01 11")},
        {.name = "trinity set", .args = {"brightness", "matrix", "10"},
         .out = "Brightness set to 10\n", .mice = {TRINITY},
         .reports = frame(0x3f, 0x0f, 0x04, 3, "01 00 0a")},
        {.name = "trinity read", .args = {"brightness", "MATRIX"}, .out = "33\n",
         .mice = {TRINITY + ",brightness=33"}, .reports = frame(0x3f, 0x0f, 0x84, 3, "01 00")},
        {.name = "a lone number is a zone", .args = {"brightness", "200"},
         .err = "Error: unknown zone 200\n", .status = 1, .mice = da, .reports = ""},
        {.name = "read without lighting", .args = {"brightness"}, .err = NO_LIGHTING, .status = 1,
         .mice = {UNLIT}, .reports = ""},
        {.name = "set without lighting", .args = {"brightness", "scroll", "5"}, .err = NO_LIGHTING,
         .status = 1, .mice = {UNLIT}, .reports = ""},
        {.name = "set refused", .args = {"brightness", "logo", "5"}, .err = FAILED, .status = 1,
         .mice = {DEATHADDER + ",status=03"}, .reports = frame(0x3f, 0x0f, 0x04, 3, "01 04 05")},
        {.name = "read unsupported", .args = {"brightness"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {DEATHADDER + ",status=05"}, .reports = frame(0x3f, 0x0f, 0x84, 3, "01 04")},
        {.name = "read unplugged", .args = {"brightness"}, .err = "Error: Razer device disconnected\n",
         .status = 1, .mice = {DEATHADDER + ",read-errno=ENODEV"},
         .reports = frame(0x3f, 0x0f, 0x84, 3, "01 04")},
        {.name = "no mouse wins over zone", .args = {"brightness", "200"}, .err = NO_MOUSE,
         .status = 1},
        {.name = "denied open", .args = {"brightness", "logo", "5"}, .err = DENIED, .status = 1,
         .mice = {DEATHADDER + ",deny-open"}, .reports = ""},
    };
}

// The fixture holds nothing, so rows share no state through it and can run in whatever order.
class LightingCases : public testing::TestWithParam<CliCase> {};

// One body serves all five tables; what differs between rows is in the CliCase alone.
TEST_P(LightingCases, Run) { orlix::test::check_case(GetParam()); }

// GoogleTest takes only ASCII letters, digits and underscores in a parameter name and rejects
// duplicates within an instantiation. The row names contain blanks and hyphens, so they pass
// through case_name first. "typed logo is kept for effects" has a near twin, and "typed logo is
// kept" differs from "typed LOGO is kept" by case alone: folding case there would make the two
// collide.
auto row_name = [](const auto& i) { return orlix::test::case_name(i.param); };
INSTANTIATE_TEST_SUITE_P(Effect, LightingCases, testing::ValuesIn(effect_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Colour, LightingCases, testing::ValuesIn(colour_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Zone, LightingCases, testing::ValuesIn(zone_cases()), row_name);
// Kept apart from Zone under its own prefix, so row names need to be distinct only within each
// table.
INSTANTIATE_TEST_SUITE_P(DefaultZone, LightingCases, testing::ValuesIn(default_zone_cases()),
                         row_name);
INSTANTIATE_TEST_SUITE_P(Brightness, LightingCases, testing::ValuesIn(brightness_cases()),
                         row_name);

}  // namespace
