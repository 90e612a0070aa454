// Lighting through the real binary on every command set: the exact reports each effect writes,
// custom frames, brightness of the older sets, effects a model lacks, and failures in the middle
// of an effect that takes several requests.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cli_case.hpp"

using orlix::test::CliCase;
using orlix::test::frame;

namespace {

// Feeds tables of command lines, each with its expected output and report bytes, to one
// parameterised test. The constants name the mice by USB id, and a case may append options such as
// a forced status or a starting brightness. Small helpers turn LED, colour and effect text into
// request frames, and a case that needs several requests joins the frames in the order they must
// be sent. Six functions build the tables, one for each instantiation at the end, and every row
// goes through the same test body into check_case. The cases keep no state between them; a test
// that needs a write followed by a read does both inside one case, through a shell line.
const std::string LANCEHEAD = "1532:0059";        // class 0x0F, wave on four zones, txn 0x3f
const std::string BASILISK = "1532:0064";         // class 0x0F without wave, frame of 2 LEDs
const std::string PRO_CLICK_V2 = "1532:00d0";     // class 0x0F on Matrix only, txn 0x1f
const std::string COBRA = "1532:00a3";            // breath under 0x3f, the rest under 0x1f
const std::string DEATHADDER_CHROMA = "1532:0043"; // class 0x03 per LED, brightness 0xff
const std::string NAGA = "1532:0015";             // class 0x03 on and off only, three LEDs
const std::string DEATHADDER_2000 = "1532:004f";  // class 0x03, "on" also selects static
const std::string MAMBA_2015 = "1532:0044";       // class 0x03 whole mouse, 15 LEDs
const std::string MAMBA_2015_DOCK = "1532:0045";  // the same, brightness on the dock
const std::string NAGA_CHROMA = "1532:0053";      // class 0x03 command 0x0D per LED
const std::string NAGA_HEX_V2 = "1532:0050";      // command 0x0D, class 0x03 frame row
const std::string NAGA_PRO = "1532:008f";         // three command sets on its Matrix zone
const std::string NAGA_V2_PRO = "1532:00a8";      // the same Matrix zone
const std::string DEATHADDER_V2 = "1532:0084";    // frame of 2 LEDs, txn 0x3f
const std::string BASILISK_V3_35K = "1532:00cb";  // frame of 11 LEDs, txn 0x1f
const std::string BASILISK_MOBILE = "1532:00d3";  // static through a frame row of 2 LEDs
const std::string VIPER = "1532:0078";            // one LED, full-size frame row
const std::string NAGA_X = "1532:0096";           // two LEDs, frame row sized to them
const std::string UNLIT = "1532:0013";            // Orochi 2011: no lighting

// Expected when a request is answered with status 05, and also when the model has no such effect
// or brightness. The final newline is part of the expected text here and in the two messages
// below.
const std::string NOT_SUPPORTED = "Error: device reports the command is not supported\n";
// Expected for a request answered with status 03. The cases use both statuses so that the two
// messages can't be swapped unnoticed.
const std::string FAILED = "Error: device reported the command failed\n";
// Differs from NOT_SUPPORTED: a custom frame on UNLIT must give this message, while the same
// command on COBRA, which is lit but has no frame, must give the other.
const std::string NO_LIGHTING = "Error: device has no lighting\n";

// Class 0x03 per LED on LED `led`, txn 0x3f.
std::string state(std::string_view led, std::string_view on) {
    // `led` and `on` are two-digit hex text pasted into the argument bytes, not numbers, so write
    // "04" and not 4. state("04", "01") yields the bytes 01 04 01, which are the 3 counted by the
    // size.
    return frame(0x3f, 0x03, 0x00, 3, fmt::format("01 {} {}", led, on));
}
// `rgb` takes bytes separated by spaces, unlike the colour typed on the command line: ff8000
// becomes "ff 80 00". With 01 and the LED in front, that makes the 5 bytes of the size.
std::string colour(std::string_view led, std::string_view rgb) {
    return frame(0x3f, 0x03, 0x01, 5, fmt::format("01 {} {}", led, rgb));
}
// The ids used with this command are 00 for static and steady on, 01 for blink, 02 for breath and
// 04 for spectrum. They are not the numbering of commands 0x0A and 0x0D, where static is 06 and
// breath is 03, so an id can't be carried over from one helper to another.
std::string led_effect(std::string_view led, std::string_view id) {
    return frame(0x3f, 0x03, 0x02, 3, fmt::format("01 {} {}", led, id));
}
// Class 0x03 whole mouse.
std::string matrix(std::uint8_t txn, std::uint8_t size, std::string_view args) {
    // There is no LED byte: the arguments start with the effect id. The transaction id and size
    // are parameters because they vary within one model: the Mamba takes breath under 0x3f and its
    // other effects under 0xff.
    return frame(txn, 0x03, 0x0a, size, args);
}
// Class 0x03 command 0x0D.
std::string mouse_fx(std::uint8_t txn, std::uint8_t size, std::string_view args) {
    // The arguments start with 01 and the LED, and then the effect id follows in the same
    // numbering as command 0x0A. Spectrum is "04" there and "01 01 04" here for the scroll LED.
    return frame(txn, 0x03, 0x0d, size, args);
}

// Builds the colour part of a frame row in which each LED has the same colour. Fifteen times "0a
// 0b 0c" gives 45 bytes; zero or a negative count gives an empty string.
std::string repeat(std::string_view s, int n) {
    std::string out;
    // Each pass leaves a space behind, the last one too, so the result can be followed by more
    // bytes without a separator, and frame() has to accept a trailing space.
    for (int i = 0; i < n; ++i) out += fmt::format("{} ", s);
    return out;
}

// In these wave reports the second byte is the zone and the fourth the direction: "wave 2 right"
// gives 10 and 02, and a plain "wave" gives 04 and 01. The direction is checked while the
// arguments are parsed, so a value outside 1 to 2 exits with status 2 and the usage text. An
// effect the model lacks is found out later and exits with status 1.
std::vector<CliCase> extended_cases() {
    // Designated initialisers must follow the member order of CliCase: a field may be left out,
    // but not moved. The last two rows belong together: the same mouse, LED and colour must go out
    // under 0x3f for breath and 0x1f for static, which fails if the id is chosen per model instead
    // of per effect.
    return {
        {.name = "wave default direction", .args = {"effect", "wave"}, .mice = {LANCEHEAD},
         .reports = frame(0x3f, 0x0f, 0x02, 6, "01 04 04 01 28")},
        {.name = "wave 2 on a side", .args = {"effect", "wave", "2", "right"},
         .mice = {LANCEHEAD}, .reports = frame(0x3f, 0x0f, 0x02, 6, "01 10 04 02 28")},
        {.name = "wave 3 refused", .args = {"effect", "wave", "3"},
         .err = "error: invalid value '3' for '[DIRECTION]': 3 is not in 1..=2\n\n"
                "Usage: orlix effect wave [OPTIONS] [DIRECTION] [ZONE]\n\n"
                "For more information, try '--help'.\n",
         .status = 2, .mice = {LANCEHEAD}, .reports = ""},
        {.name = "wave 0 refused", .args = {"effect", "wave", "0", "logo"},
         .err = "error: invalid value '0' for '[DIRECTION]': 0 is not in 1..=2\n\n"
                "Usage: orlix effect wave [OPTIONS] [DIRECTION] [ZONE]\n\n"
                "For more information, try '--help'.\n",
         .status = 2, .mice = {LANCEHEAD}, .reports = ""},
        {.name = "wave on the whole mouse", .args = {"effect", "wave", "2", "matrix"},
         .mice = {PRO_CLICK_V2}, .reports = frame(0x1f, 0x0f, 0x02, 6, "01 00 04 02 28")},
        {.name = "wave on a model without it", .args = {"effect", "wave"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = {BASILISK}, .reports = ""},
        {.name = "blink on a model without it", .args = {"effect", "blink", "ff0000"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {LANCEHEAD}, .reports = ""},
        {.name = "on on a model without it", .args = {"effect", "on"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = {LANCEHEAD}, .reports = ""},
        {.name = "cobra breathes under its own id", .args = {"effect", "breath-single", "102030"},
         .mice = {COBRA}, .reports = frame(0x3f, 0x0f, 0x02, 9, "01 04 02 01 00 01 10 20 30")},
        {.name = "cobra static keeps its id", .args = {"effect", "static", "102030"},
         .mice = {COBRA}, .reports = frame(0x1f, 0x0f, 0x02, 9, "01 04 01 00 00 01 10 20 30")},
    };
}

// A lit effect here is a sequence: switch the LED on, set the colour if the effect has one, then
// select the effect. Spectrum skips the colour, and "none" is a single request that switches the
// LED off. NAGA stops after switching on, while DEATHADDER_2000 also selects effect 00, so "on"
// has two expected forms. The BACKLIGHT row shows that the case of a zone name doesn't matter.
std::vector<CliCase> standard_cases() {
    // The plain mouse, which accepts every request. Cases that need a refusal build their own
    // entry by adding a status option to the id.
    const std::vector<std::string> da = {DEATHADDER_CHROMA};
    // A forced status is aimed either by class and command or by position: "status=03@03:01" hits
    // the colour request, and "status=05@3" hits the third request sent. The refused request still
    // belongs in the expected reports, since it was written before the answer came; what must be
    // absent is anything after it. That is why the failed static ends with colour() and has no
    // led_effect().
    return {
        {.name = "none", .args = {"effect", "none"}, .mice = da, .reports = state("04", "00")},
        {.name = "static", .args = {"effect", "static", "ff8000", "scroll"}, .mice = da,
         .reports = state("01", "01") + colour("01", "ff 80 00") + led_effect("01", "00")},
        {.name = "blink", .args = {"effect", "blink", "010203"}, .mice = da,
         .reports = state("04", "01") + colour("04", "01 02 03") + led_effect("04", "01")},
        {.name = "breath", .args = {"effect", "breath-single", "010203"}, .mice = da,
         .reports = state("04", "01") + colour("04", "01 02 03") + led_effect("04", "02")},
        {.name = "spectrum", .args = {"effect", "spectrum"}, .mice = da,
         .reports = state("04", "01") + led_effect("04", "04")},
        {.name = "breath with two colours is not there",
         .args = {"effect", "breath-dual", "010203", "040506"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = da, .reports = ""},
        {.name = "reactive is not there", .args = {"effect", "reactive", "010203"},
         .err = NOT_SUPPORTED, .status = 1, .mice = da, .reports = ""},
        {.name = "the first failed request ends the effect", .args = {"effect", "static", "ff8000"},
         .err = FAILED, .status = 1, .mice = {DEATHADDER_CHROMA + ",status=03@03:01"},
         .reports = state("04", "01") + colour("04", "ff 80 00")},
        {.name = "a failed last request", .args = {"effect", "blink", "ff8000"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {DEATHADDER_CHROMA + ",status=05@3"},
         .reports = state("04", "01") + colour("04", "ff 80 00") + led_effect("04", "01")},
        {.name = "on", .args = {"effect", "on", "backlight"}, .mice = {NAGA},
         .reports = state("05", "01")},
        {.name = "off", .args = {"effect", "none", "BACKLIGHT"}, .mice = {NAGA},
         .reports = state("05", "00")},
        {.name = "no colours on single-colour LEDs", .args = {"effect", "static", "ff0000"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {NAGA}, .reports = ""},
        {.name = "steady on", .args = {"effect", "on", "scroll"}, .mice = {DEATHADDER_2000},
         .reports = state("01", "01") + led_effect("01", "00")},
        {.name = "steady on stops at a failed first request", .args = {"effect", "on"},
         .err = FAILED, .status = 1, .mice = {DEATHADDER_2000 + ",status=03@1"},
         .reports = state("04", "01")},
    };
}

// The size is fixed per effect, not per variant. Breath with two colours fills its 8 bytes (id,
// variant and twice three colour bytes), and the random and single variants keep size 8 although
// they list only 2 and 5 bytes. Reactive shows the upper limit of its speed: 9 is typed and 04 is
// sent.
std::vector<CliCase> whole_mouse_cases() {
    // This mouse has one zone, so leaving the zone out and typing "matrix" lead to the same
    // reports. Typing a zone it doesn't have is an error of its own, with another text than an
    // effect it doesn't have.
    const std::vector<std::string> mamba = {MAMBA_2015};
    return {
        {.name = "none on the only zone", .args = {"effect", "none"}, .mice = mamba,
         .reports = matrix(0xff, 1, "00")},
        {.name = "static", .args = {"effect", "static", "010203", "matrix"}, .mice = mamba,
         .reports = matrix(0xff, 4, "06 01 02 03")},
        {.name = "spectrum", .args = {"effect", "spectrum"}, .mice = mamba,
         .reports = matrix(0xff, 1, "04")},
        {.name = "wave", .args = {"effect", "wave"}, .mice = mamba,
         .reports = matrix(0xff, 2, "01 01")},
        {.name = "wave 2", .args = {"effect", "wave", "2"}, .mice = mamba,
         .reports = matrix(0xff, 2, "01 02")},
        {.name = "reactive", .args = {"effect", "reactive", "010203", "9"}, .mice = mamba,
         .reports = matrix(0xff, 5, "02 04 01 02 03")},
        {.name = "breath random", .args = {"effect", "breath-random"}, .mice = mamba,
         .reports = matrix(0x3f, 8, "03 03")},
        {.name = "breath single", .args = {"effect", "breath-single", "010203"}, .mice = mamba,
         .reports = matrix(0x3f, 8, "03 01 01 02 03")},
        {.name = "breath dual", .args = {"effect", "breath-dual", "010203", "040506"},
         .mice = mamba, .reports = matrix(0x3f, 8, "03 02 01 02 03 04 05 06")},
        {.name = "a typed zone it lacks", .args = {"effect", "spectrum", "logo"},
         .err = "Error: unknown zone logo\n", .status = 1, .mice = mamba, .reports = ""},
        {.name = "blink is not there", .args = {"effect", "blink", "010203"},
         .err = NOT_SUPPORTED, .status = 1, .mice = mamba, .reports = ""},
    };
}

// With 01 and the LED in front, the sizes grow by two over command 0x0A: static takes 6 and breath
// 10, again for all three variants. Reactive covers the lower limit of the speed here: 0 is typed
// and 01 is sent. When no zone is typed these effects go to LED 04, the one the brightness cases
// reach as "logo".
std::vector<CliCase> mouse_extended_cases() {
    // This is NAGA_CHROMA, not the NAGA constant, which stands for another model with far fewer
    // effects.
    const std::vector<std::string> naga = {NAGA_CHROMA};
    // On the Naga Pro's matrix zone the effect decides the command: spectrum and reactive use
    // class 0x03 on LED 05, none uses class 0x0F on zone 00, and static sends a frame row. For
    // static the frame is selected first and the row follows, the reverse of "effect custom", so a
    // failed selection must leave the row unsent. The row sizes are 5 leading bytes plus 3 per
    // LED: 14 for three LEDs on the Naga Pro, 11 for two on the Basilisk Mobile.
    return {
        {.name = "none", .args = {"effect", "none", "backlight"}, .mice = naga,
         .reports = mouse_fx(0x3f, 3, "01 05 00")},
        {.name = "static", .args = {"effect", "static", "010203"}, .mice = naga,
         .reports = mouse_fx(0x3f, 6, "01 04 06 01 02 03")},
        {.name = "spectrum", .args = {"effect", "spectrum", "scroll"}, .mice = naga,
         .reports = mouse_fx(0x3f, 3, "01 01 04")},
        {.name = "reactive", .args = {"effect", "reactive", "010203", "0"}, .mice = naga,
         .reports = mouse_fx(0x3f, 7, "01 04 02 01 01 02 03")},
        {.name = "breath random", .args = {"effect", "breath-random"}, .mice = naga,
         .reports = mouse_fx(0x3f, 10, "01 04 03 03")},
        {.name = "breath single", .args = {"effect", "breath-single", "010203"}, .mice = naga,
         .reports = mouse_fx(0x3f, 10, "01 04 03 01 01 02 03")},
        {.name = "breath dual", .args = {"effect", "breath-dual", "010203", "040506"},
         .mice = naga, .reports = mouse_fx(0x3f, 10, "01 04 03 02 01 02 03 04 05 06")},
        {.name = "wave is not there", .args = {"effect", "wave"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = naga, .reports = ""},
        // One zone whose effects go through three command sets.
        {.name = "whole-mouse spectrum of the Naga Pro", .args = {"effect", "spectrum", "matrix"},
         .mice = {NAGA_PRO}, .reports = mouse_fx(0x1f, 3, "01 05 04")},
        {.name = "whole-mouse reactive of the Naga Pro",
         .args = {"effect", "reactive", "010203", "2", "matrix"}, .mice = {NAGA_PRO},
         .reports = mouse_fx(0x1f, 7, "01 05 02 02 01 02 03")},
        {.name = "whole-mouse none of the Naga Pro", .args = {"effect", "none", "matrix"},
         .mice = {NAGA_PRO}, .reports = frame(0x1f, 0x0f, 0x02, 6, "01 00 00")},
        {.name = "whole-mouse none of the Naga V2 Pro", .args = {"effect", "none", "matrix"},
         .mice = {NAGA_V2_PRO}, .reports = frame(0x1f, 0x0f, 0x02, 6, "01 00 00")},
        {.name = "whole-mouse static of the Naga Pro", .args = {"effect", "static", "010203",
         "matrix"}, .mice = {NAGA_PRO},
         .reports = frame(0x1f, 0x0f, 0x02, 6, "00 00 08") +
                    frame(0x1f, 0x0f, 0x03, 14, "00 00 00 00 02 01 02 03 01 02 03 01 02 03")},
        {.name = "whole-mouse wave of the Naga Pro is not there",
         .args = {"effect", "wave", "1", "matrix"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {NAGA_PRO}, .reports = ""},
        {.name = "Naga Pro logo wave", .args = {"effect", "wave", "2"}, .mice = {NAGA_PRO},
         .reports = frame(0x1f, 0x0f, 0x02, 6, "01 04 04 02 28")},
        {.name = "Basilisk Mobile static", .args = {"effect", "static", "010203"},
         .mice = {BASILISK_MOBILE},
         .reports = frame(0x1f, 0x0f, 0x02, 6, "00 00 08") +
                    frame(0x1f, 0x0f, 0x03, 11, "00 00 00 00 01 01 02 03 01 02 03")},
        {.name = "Basilisk Mobile static stops at a failed first request",
         .args = {"effect", "static", "010203"}, .err = FAILED, .status = 1,
         .mice = {BASILISK_MOBILE + ",status=03@0f:02"},
         .reports = frame(0x1f, 0x0f, 0x02, 6, "00 00 08")},
        {.name = "Basilisk Mobile none", .args = {"effect", "none"}, .mice = {BASILISK_MOBILE},
         .reports = frame(0x1f, 0x0f, 0x02, 6, "01 00 00")},
    };
}

// A custom frame takes two requests, first the row of colours and then the one that shows it. The
// order matters when the upload fails: the VIPER case with status 03 on 0f:03 must end after the
// row, so that a frame which never arrived isn't shown. One colour is spread over all LEDs;
// otherwise the count must match the LED count exactly. Colours are parsed before they are
// counted, so "xyz" is reported even though three colours are too many for two LEDs.
std::vector<CliCase> custom_cases() {
    // Only for mice that show the frame under 0x3f; rows for 0x1f mice spell the request out. The
    // size is 0x0c here, while the static effects above send the same three bytes with size 6, so
    // the two can't share a constant.
    const std::string x_show_3f = frame(0x3f, 0x0f, 0x02, 0x0c, "00 00 08");
    // The row names its last LED by index, not by count. In class 0x0F that is the fifth byte: 00
    // for one LED, 01 for two, 0a for eleven. The one-row frame of the Mamba has "00 0e" for
    // fifteen, and the Naga Hex V2 ends its leading bytes with 02 for three. The row size may
    // exceed the bytes in use: 0x47 is 71, though two LEDs need 11, and only NAGA_X sends exactly
    // 0x0b. The JSON output lists colours after spreading, so one typed colour appears twice on
    // the two-LED BASILISK.
    return {
        {.name = "one colour on one LED", .args = {"effect", "custom", "010203"}, .mice = {VIPER},
         .reports = frame(0x3f, 0x0f, 0x03, 0x47, "00 00 00 00 00 01 02 03") + x_show_3f},
        {.name = "one colour for two LEDs", .args = {"effect", "custom", "010203"},
         .mice = {BASILISK},
         .reports = frame(0x3f, 0x0f, 0x03, 0x47, "00 00 00 00 01 01 02 03 01 02 03") +
                    x_show_3f},
        {.name = "a colour per LED, row sized to them",
         .args = {"effect", "custom", "010203", "#040506"}, .mice = {NAGA_X},
         .reports = frame(0x1f, 0x0f, 0x03, 0x0b, "00 00 00 00 01 01 02 03 04 05 06") +
                    frame(0x1f, 0x0f, 0x02, 0x0c, "00 00 08")},
        {.name = "one colour for fifteen LEDs, one-row frame", .args = {"effect", "custom", "0a0b0c"},
         .mice = {MAMBA_2015},
         .reports = frame(0x80, 0x03, 0x0c, 0x32, "00 0e " + repeat("0a 0b 0c", 15)) +
                    matrix(0xff, 2, "05 00")},
        {.name = "class 0x03 frame row", .args = {"effect", "custom", "010203", "040506", "070809"},
         .mice = {NAGA_HEX_V2},
         .reports = frame(0x3f, 0x03, 0x0b, 0x46, "ff 00 00 02 01 02 03 04 05 06 07 08 09") +
                    matrix(0x3f, 2, "05 00")},
        {.name = "shown under the dock's id", .args = {"effect", "custom", "010203"},
         .mice = {MAMBA_2015_DOCK},
         .reports = frame(0x80, 0x03, 0x0c, 0x32, "00 0e " + repeat("01 02 03", 15)) +
                    matrix(0x80, 2, "05 00")},
        {.name = "wrong colour count", .args = {"effect", "custom", "010203", "040506", "070809"},
         .err = "Error: Razer Naga X has 2 LEDs: give 1 or 2 colours\n", .status = 1,
         .mice = {NAGA_X}, .reports = ""},
        {.name = "wrong colour count on one LED", .args = {"effect", "custom", "010203", "040506"},
         .err = "Error: Razer Viper has 1 LED: give 1 colour\n", .status = 1, .mice = {VIPER},
         .reports = ""},
        {.name = "no colour", .args = {"effect", "custom"},
         .err = "error: the following required arguments were not provided:\n  <COLOR>...\n\n"
                "Usage: orlix effect custom [OPTIONS] <COLOR>...\n\n"
                "For more information, try '--help'.\n",
         .status = 2, .mice = {VIPER}, .reports = ""},
        {.name = "a bad colour wins over the count", .args = {"effect", "custom", "010203", "xyz",
         "1,2"}, .err = "Error: expected 6 hex digits or r,g,b; got xyz\n", .status = 1,
         .mice = {NAGA_X}, .reports = ""},
        {.name = "a colour for each of the two LEDs of the DeathAdder V2",
         .args = {"effect", "custom", "010203", "040506"}, .mice = {DEATHADDER_V2},
         .reports = frame(0x3f, 0x0f, 0x03, 0x47, "00 00 00 00 01 01 02 03 04 05 06") +
                    x_show_3f},
        {.name = "one colour for the eleven LEDs of the Basilisk V3 35K",
         .args = {"effect", "custom", "0a0b0c"}, .mice = {BASILISK_V3_35K},
         .reports = frame(0x1f, 0x0f, 0x03, 0x47, "00 00 00 00 0a " + repeat("0a 0b 0c", 11)) +
                    frame(0x1f, 0x0f, 0x02, 0x0c, "00 00 08")},
        {.name = "thirteen colours refused on the Basilisk V3 35K",
         .args = {"effect", "custom", "010203", "010203", "010203", "010203", "010203", "010203",
                  "010203", "010203", "010203", "010203", "010203", "010203", "010203"},
         .err = "Error: Razer Basilisk V3 35K has 11 LEDs: give 1 or 11 colours\n", .status = 1,
         .mice = {BASILISK_V3_35K}, .reports = ""},
        {.name = "no frame", .args = {"effect", "custom", "010203"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = {COBRA}, .reports = ""},
        {.name = "no lighting", .args = {"effect", "custom", "010203"}, .err = NO_LIGHTING,
         .status = 1, .mice = {UNLIT}, .reports = ""},
        {.name = "a failed upload is not shown", .args = {"effect", "custom", "010203"},
         .err = FAILED, .status = 1, .mice = {VIPER + ",status=03@0f:03"},
         .reports = frame(0x3f, 0x0f, 0x03, 0x47, "00 00 00 00 00 01 02 03")},
        {.name = "json", .args = {"--json", "effect", "custom", "010203", "040506"},
         .out = R"({"effect":{"kind":"custom","zone":"matrix","colors":[{"red":1,"green":2,"blue":3},{"red":4,"green":5,"blue":6}]}})"
                "\n",
         .mice = {NAGA_X},
         .reports = frame(0x1f, 0x0f, 0x03, 0x0b, "00 00 00 00 01 01 02 03 04 05 06") +
                    frame(0x1f, 0x0f, 0x02, 0x0c, "00 00 08")},
        {.name = "json fills the row", .args = {"--json", "effect", "custom", "010203"},
         .out = R"({"effect":{"kind":"custom","zone":"matrix","colors":[{"red":1,"green":2,"blue":3},{"red":1,"green":2,"blue":3}]}})"
                "\n",
         .mice = {BASILISK},
         .reports = frame(0x3f, 0x0f, 0x03, 0x47, "00 00 00 00 01 01 02 03 01 02 03") +
                    x_show_3f},
        {.name = "json wave", .args = {"--json", "effect", "wave", "2", "left"},
         .out = R"({"effect":{"kind":"wave","zone":"left","colors":[],"direction":2}})"
                "\n",
         .mice = {LANCEHEAD}, .reports = frame(0x3f, 0x0f, 0x02, 6, "01 11 04 02 28")},
    };
}

// A read uses the write command plus 0x80: 0x03 and 0x83, 0x04 and 0x84, and on the dock 0x02 and
// 0x82. It keeps the size of the write although the value byte isn't listed. The LED byte depends
// on the model: the Mamba's whole-mouse zone is addressed as LED 05, and the dock request has no
// LED at all, only the value. The Basilisk Mobile writes under 0x3f and reads under 0x1f, so one
// id for both directions would fail its case.
std::vector<CliCase> brightness_cases() {
    // Two runs against one mouse: the second reads what the first wrote.
    const std::string write_then_read = R"("$0" "$@" 7 && "$0" "$@")";
    // Cases with write_then_read give no value in args, because the shell line adds the 7 to the
    // first run only. The && keeps the second run from hiding a failed first one, and the expected
    // output holds both runs: the confirmation and then the bare number. An option such as
    // "brightness=17" sets the value a read finds without a write before it. The two info cases
    // set no reports and state only the printed text, where the zone name stands in brackets after
    // "Brightness".
    return {
        {.name = "class 0x03 write", .args = {"brightness", "scroll", "9"},
         .out = "Brightness set to 9\n", .mice = {DEATHADDER_CHROMA},
         .reports = frame(0xff, 0x03, 0x03, 3, "01 01 09")},
        {.name = "class 0x03 read", .args = {"brightness"}, .out = "17\n",
         .mice = {DEATHADDER_CHROMA + ",brightness=17"},
         .reports = frame(0xff, 0x03, 0x83, 3, "01 04")},
        {.name = "class 0x03 read after write", .args = {"brightness", "logo"},
         .out = "Brightness set to 7\n7\n", .mice = {DEATHADDER_CHROMA},
         .reports = frame(0xff, 0x03, 0x03, 3, "01 04 07") + frame(0xff, 0x03, 0x83, 3, "01 04"),
         .shell = write_then_read},
        {.name = "command 0x0D models on 0x3f", .args = {"brightness", "backlight", "1"},
         .out = "Brightness set to 1\n", .mice = {NAGA_HEX_V2},
         .reports = frame(0x3f, 0x03, 0x03, 3, "01 05 01")},
        {.name = "the whole mouse through the backlight LED", .args = {"brightness"},
         .out = "255\n", .mice = {MAMBA_2015}, .reports = frame(0xff, 0x03, 0x83, 3, "01 05")},
        {.name = "dock read after write", .args = {"brightness", "matrix"},
         .out = "Brightness set to 7\n7\n", .mice = {MAMBA_2015_DOCK},
         .reports = frame(0xff, 0x07, 0x02, 1, "07") + frame(0xff, 0x07, 0x82, 1),
         .shell = write_then_read},
        {.name = "written and read under different ids", .args = {"brightness", "matrix"},
         .out = "Brightness set to 7\n7\n", .mice = {BASILISK_MOBILE},
         .reports = frame(0x3f, 0x0f, 0x04, 3, "01 00 07") + frame(0x1f, 0x0f, 0x84, 3, "01 00"),
         .shell = write_then_read},
        {.name = "a lit zone without brightness", .args = {"brightness", "logo", "3"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {NAGA}, .reports = ""},
        {.name = "read of a lit zone without brightness", .args = {"brightness"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {NAGA}, .reports = ""},
        {.name = "info shows the zones with brightness", .args = {"info"},
         .out = "orlix:    {BUILD_ID}\nDevice:   Razer Orochi Chroma\nFirmware: v1.0\n"
                "Serial:   SIM0048-1\nDPI:      800x800\nPoll:     1000 Hz\n"
                "Brightness (Scroll): 5\nStages:   active=stage 1 [800x800]\nIdle:     300 s\n",
         .mice = {"1532:0048,brightness=5"}},
        {.name = "info reads the dock", .args = {"info"},
         .out = "orlix:    {BUILD_ID}\nDevice:   Razer Mamba 2015 (Wireless)\nFirmware: v1.0\n"
                "Serial:   SIM0045-1\nDPI:      800x800\nPoll:     1000 Hz\n"
                "Brightness (Matrix): 4\nBattery:  85% (discharging), low at 15%\nIdle:     300 s\n",
         .mice = {MAMBA_2015_DOCK + ",brightness=4"}},
    };
}

// Needs no members or set-up, as each CliCase carries its whole scenario. One fixture serves all
// the tables, so a new table needs only another instantiation.
class LightingSetCases : public ::testing::TestWithParam<CliCase> {};

TEST_P(LightingSetCases, Run) {
    // All checking happens in check_case, so a new kind of expectation belongs there and in
    // CliCase, not in this body.
    orlix::test::check_case(GetParam());
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within one instantiation. Case names contain spaces and punctuation, so they go through
// case_name first; two names in one table must still differ after that.
std::string name_of(const ::testing::TestParamInfo<CliCase>& info) {
    return orlix::test::case_name(info.param);
}

INSTANTIATE_TEST_SUITE_P(Extended, LightingSetCases, ::testing::ValuesIn(extended_cases()),
                         name_of);
INSTANTIATE_TEST_SUITE_P(Standard, LightingSetCases, ::testing::ValuesIn(standard_cases()),
                         name_of);
INSTANTIATE_TEST_SUITE_P(WholeMouse, LightingSetCases, ::testing::ValuesIn(whole_mouse_cases()),
                         name_of);
INSTANTIATE_TEST_SUITE_P(MouseExtended, LightingSetCases,
                         ::testing::ValuesIn(mouse_extended_cases()), name_of);
INSTANTIATE_TEST_SUITE_P(Custom, LightingSetCases, ::testing::ValuesIn(custom_cases()), name_of);
INSTANTIATE_TEST_SUITE_P(Brightness, LightingSetCases, ::testing::ValuesIn(brightness_cases()),
                         name_of);

}  // namespace
