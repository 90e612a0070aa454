// dpi, stages, poll, idle, battery and threshold through the real binary against virtual mice:
// the exact reports each writes, what it prints, and which failure wins when several apply.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "cli_case.hpp"

using orlix::test::CliCase;
using orlix::test::frame;

namespace {

// Transaction ids per group. DeathAdder V2 Pro (Wired): dpi 20000 max, 5 stages, 0x3f; idle 0xff;
// polling 0x3f; battery 0x3f. DeathAdder V4 Pro (Wired): dpi 45000 max, 0x1f; idle 0x1f; battery
// 0x1f; HyperPolling. DeathAdder V3: dpi 30000 max, 0x1f; HyperPolling; nothing else. Abyssus
// 2000: dpi 2000 max, 1 stage. Abyssus 1800: polling only. Basilisk: no idle. Viper Mini: no
// battery. Diamondback Chroma: no polling.
const std::string DA2 = "1532:007c";
// 45000 is 0xafc8, above the signed 16-bit limit of 32767, so the rows on this mouse also show
// that DPI values are carried unsigned from the command line to the report and back.
const std::string DA4 = "1532:00be";
// Same group id as the V4 Pro but a lower DPI ceiling. The row that asks it for 45000 shows that
// the limit comes from the model: the V4 Pro takes the same number.
const std::string DA3 = "1532:00b2";
// The one-stage limit makes two stages a count error here, while the five-stage mice accept them.
// Its stage commands go out with transaction id 0xff, as the rows that reach it expect.
const std::string ABYSSUS_2000 = "1532:005e";
// Any dpi or stages command on it must fail without a report. Paired with bad values, it shows
// which checks run before the model's group is looked up and which run after.
const std::string ABYSSUS_1800 = "1532:0020";
// A wireless mouse that is switched off, asleep or out of range: its receiver answers status 04.
const std::string AWAY =
    "Error: Razer DeathAdder V2 Pro (Wired) does not answer: it is switched off, asleep or out "
    "of range of its receiver\n";
// Stands for a model without the idle group. It is also given 59 seconds, a value out of range, to
// show that the missing group is reported first.
const std::string BASILISK = "1532:0064";
// The battery and threshold commands both fail on this model, since both depend on the battery
// group.
const std::string VIPER_MINI = "1532:008a";
const std::string NAGA_X = "1532:0096";       // dpi 0x1f, polling 0x1f
// Two groups of one mouse with different ids: a dpi read must carry 0x1f and a polling write 0xff.
// Code that kept a single id per model would fail one of the two rows.
const std::string MAMBA_ELITE = "1532:006c";  // dpi 0x1f, polling 0xff
// Idle and battery share command class 0x07 but not the id here: idle goes out with 0xff, battery
// and threshold with 0x1f. The id therefore has to follow the group, not the command class.
const std::string LANCEHEAD = "1532:006f";    // dpi 0x3f, idle 0xff, polling 0x3f, battery 0x1f
const std::string DIAMONDBACK = "1532:004c";
// The stage read is tried on this one and the stage write on the dock, and both must fail before a
// report goes out. Having a DPI does not imply having stages.
const std::string MAMBA_2015 = "1532:0044";       // DPI without stage commands
const std::string MAMBA_2015_DOCK = "1532:0045";  // the same
// HyperPolling models: the second write request carries 0xff on these two, 0x1f on the others.
const std::string VIPER_8K = "1532:0091";
// Its writes end with id 0xff, yet its read still uses 0x1f, so the exception covers the second
// write request alone.
const std::string DONGLE = "1532:00b3";
// 1000 Hz is accepted with the HyperPolling code 08, while 2000 Hz is refused with no report. The
// rate ceiling is thus separate from the choice of protocol.
const std::string VIPER_MINI_SE_WIRED = "1532:009e";  // HyperPolling up to 1000 Hz

// The same text has two sources. When the model lacks the group, nothing is sent and the expected
// reports are empty; when the mouse itself answers status 05, the request is in the log. The
// reports field is what tells the two apart.
const std::string NOT_SUPPORTED = "Error: device reports the command is not supported\n";
// Expected when no -d target is given and no mouse is present; the id then reads 1532:0000. With a
// target, the message names the requested id instead.
const std::string NO_MOUSE = "Error: no Razer device with VID:PID 1532:0000 found on this system\n";
// Expected when the mouse is there but its node cannot be opened, which the deny-open option
// brings about.
const std::string DENIED = "Error: permission denied opening Razer HID node.\n"
                           "Run `orlix udev install` to grant the local user access, or run with "
                           "sudo.\n";
// One message for both ends of the range: below 100, which holds for the models tried, and above
// the model's own maximum, such as 20001 on a 20000 model.
const std::string DPI_RANGE = "Error: invalid argument: DPI out of range for this device\n";
// Differs from the text of the dpi command, so a row shows which of the two checks refused the
// value. It covers X and Y of each stage.
const std::string STAGE_DPI_RANGE = "Error: invalid argument: stage DPI out of range\n";
// Comes before the checks of the active stage and of the stage values, so it wins when several of
// them would fail.
const std::string STAGE_COUNT = "Error: invalid argument: stage count out of range\n";
// The active stage counts from 1 up to the number of stages given, not up to the model's maximum:
// 3 is refused with two stages on a five-stage mouse.
const std::string ACTIVE_RANGE = "Error: invalid argument: active stage out of range\n";
// Expected when --active is given with no stage values. With neither of them, the stages command
// is a read.
const std::string NO_STAGE = "Error: at least one stage value (e.g. 800x800) is required\n";
const std::string NO_ACTIVE = "Error: --active is required when writing stages\n";
// Refusal of a requested rate. It covers 0, the 250 Hz no tested model takes, and rates above a
// model's own ceiling.
const std::string RATE = "Error: invalid argument: polling rate not supported by this device\n";
// The read side of the same rule: the mouse did answer, so a request is in the log, but its code
// maps to no known rate.
const std::string UNKNOWN_RATE =
    "Error: invalid argument: device returned unknown polling rate code\n";
// The accepted range is 60 to 900 seconds, both ends included. It applies to writes only; a read
// prints the value the mouse holds, even 0 or 1200.
const std::string IDLE_RANGE = "Error: invalid argument: idle seconds out of range\n";
// One of three texts for stage values that do not parse. An empty number and one above 16 bits
// each have their own, so the rows for those spell out a different message.
const std::string INVALID_DIGIT = "Error: invalid digit found in string\n";
// Only above 100 is a percent refused. From 26 to 100 it is brought down to what the mouse keeps,
// so this error and the clamping must not be merged.
const std::string PERCENT = "Error: invalid argument: threshold percent must be 0..=100\n";
// Answers holding what the model cannot have.
const std::string READ_DPI_RANGE = "Error: invalid argument: device returned a DPI out of range\n";
// Checked before the active stage: an answer with active 2 and count 0 must give this message, not
// the one about the active stage.
const std::string READ_STAGE_COUNT =
    "Error: invalid argument: device returned a stage count out of range\n";
// Raised for 0 and for a number above the count, once the count itself has passed.
const std::string READ_ACTIVE =
    "Error: invalid argument: device returned an active stage out of range\n";
// A single bad stage is enough to refuse the whole answer, so no partial list is printed.
const std::string READ_STAGE_DPI =
    "Error: invalid argument: device returned a stage DPI out of range\n";

// The arguments are seven bytes, matching the size 0x07: a leading 01, X and Y as big-endian
// 16-bit values, then two zeros. 800 is 0x0320 and gives 01 03 20 03 20 00 00.
std::string set_dpi(std::uint8_t txn, std::string_view args) {
    return frame(txn, 0x04, 0x05, 0x07, args);
}
// The read command is the write command with the top bit set, 0x05 becoming 0x85. The other read
// builders below follow the same pattern.
std::string get_dpi(std::uint8_t txn) { return frame(txn, 0x04, 0x85, 0x07, "01"); }
// The size 0x26 is 38 bytes: three leading bytes plus five records of seven. It stays the same
// when fewer stages are written, so a one-stage write still declares 38.
std::string set_stages(std::uint8_t txn, std::string_view args) {
    return frame(txn, 0x04, 0x06, 0x26, args);
}
// Asks for the same 38 bytes that a write declares, whatever number of stages the model has.
std::string get_stages(std::uint8_t txn) { return frame(txn, 0x04, 0x86, 0x26, "01"); }
// The code is the divisor of 1000 Hz, so 1000 is 01, 500 is 02 and 125 is 08. HyperPolling counts
// from 8000 Hz instead, where 08 means 1000 Hz.
std::string set_poll(std::uint8_t txn, std::string_view code) {
    return frame(txn, 0x00, 0x05, 0x01, code);
}
std::string get_poll(std::uint8_t txn) { return frame(txn, 0x00, 0x85, 0x01); }
/// The two requests of a HyperPolling write, the first always with txn 0x1f.
std::string set_hyper_poll(std::uint8_t second_txn, std::string_view code) {
    // Both requests carry the same rate code and differ in their first argument byte, 00 and then
    // 01. For 8000 Hz on the dongle that is id 0x1f with 00 01, followed by id 0xff with 01 01.
    // The order counts, because the expected text is compared as a whole.
    return frame(0x1f, 0x00, 0x40, 0x02, fmt::format("00 {}", code)) +
           frame(second_txn, 0x00, 0x40, 0x02, fmt::format("01 {}", code));
}
// A constant rather than a function, since the read uses id 0x1f on each HyperPolling mouse tried
// here. In the answer the rate code is the second byte: 00 03 is refused for its 03.
const std::string GET_HYPER_POLL = frame(0x1f, 0x00, 0xc0, 0x01);
// The argument is the number of seconds as a big-endian 16-bit value: 300 is 0x012c and goes out
// as 01 2c.
std::string set_idle(std::uint8_t txn, std::string_view args) {
    return frame(txn, 0x07, 0x03, 0x02, args);
}
std::string get_idle(std::uint8_t txn) { return frame(txn, 0x07, 0x83, 0x02); }
// The argument is one byte on a scale of 255, not a percent: 20 % is 51, sent as 33.
std::string set_threshold(std::uint8_t txn, std::string_view arg) {
    return frame(txn, 0x07, 0x01, 0x01, arg);
}
/// The three reads of a battery query, in the order they must go out.
std::string get_battery(std::uint8_t txn) {
    // Level, then charging, then threshold. Rows where a read fails list the requests up to the
    // failing one, so changing this order means changing those rows too.
    return frame(txn, 0x07, 0x80, 0x02) + frame(txn, 0x07, 0x84, 0x02) +
           frame(txn, 0x07, 0x81, 0x01);
}

/// Answer arguments of a stage read claiming `count` stages while carrying the 11 records that fit:
/// stage k is (k+1)*100 by (k+1)*100+50.
std::string eleven_stage_answer(std::uint8_t active, std::uint8_t count) {
    // The answer opens with 01, the active stage and the claimed count. The count is free of the
    // records that follow, which lets a row claim 20 stages while 11 are present.
    std::string hex = fmt::format("01{:02x}{:02x}", active, count);
    for (unsigned k = 0; k < 11; ++k) {
        // Each record is seven bytes: a stage number from 0, X, Y and two zeros. With k = 0 it is
        // 00 0064 0096 0000, that is 100x150. Eleven records and the three leading bytes make 80.
        // X and Y differ so that swapped axes would show in the output.
        hex += fmt::format("{:02x}{:04x}{:04x}0000", k, (k + 1) * 100, (k + 1) * 100 + 50);
    }
    // The part after the @ ties the answer to command class 04, command 86, the stage read.
    return "answer=" + hex + "@04:86";
}

// Covers the dpi command both ways. A write with a bad value must leave the report log empty,
// because the range is checked before sending. A missing dpi group is reported ahead of a bad
// value: 99 on the polling-only Abyssus gives the group error, not the range error.
std::vector<CliCase> dpi_cases() {
    // The big-endian row answers af c8 01 02, which must print as 45000x258; with its bytes
    // swapped, Y would come out as 513. In the out-of-range rows the bad axis is X in one (99x800)
    // and Y in the other (800x20001), so each axis is checked by itself. A successful read prints
    // both axes even when they are equal.
    return {
        {.name = "set 800", .args = {"dpi", "800"}, .out = "DPI set to 800\n", .mice = {DA2},
         .reports = set_dpi(0x3f, "01 03 20 03 20 00 00")},
        {.name = "set minimum", .args = {"dpi", "100"}, .out = "DPI set to 100\n", .mice = {DA2},
         .reports = set_dpi(0x3f, "01 00 64 00 64 00 00")},
        {.name = "set model maximum", .args = {"dpi", "20000"}, .out = "DPI set to 20000\n",
         .mice = {DA2}, .reports = set_dpi(0x3f, "01 4e 20 4e 20 00 00")},
        {.name = "set 45000 on V4 Pro", .args = {"dpi", "45000"}, .out = "DPI set to 45000\n",
         .mice = {DA4}, .reports = set_dpi(0x1f, "01 af c8 af c8 00 00")},
        {.name = "45000 refused on a 30000 model", .args = {"dpi", "45000"}, .err = DPI_RANGE,
         .status = 1, .mice = {DA3}, .reports = ""},
        {.name = "above model maximum", .args = {"dpi", "20001"}, .err = DPI_RANGE, .status = 1,
         .mice = {DA2}, .reports = ""},
        {.name = "99 refused", .args = {"dpi", "99"}, .err = DPI_RANGE, .status = 1, .mice = {DA2},
         .reports = ""},
        {.name = "99 refused on V4 Pro", .args = {"dpi", "99"}, .err = DPI_RANGE, .status = 1,
         .mice = {DA4}, .reports = ""},
        {.name = "0 refused", .args = {"dpi", "0"}, .err = DPI_RANGE, .status = 1, .mice = {DA2},
         .reports = ""},
        {.name = "read", .args = {"dpi"}, .out = "1200x3400\n", .mice = {DA2 + ",dpi=1200x3400"},
         .reports = get_dpi(0x3f)},
        {.name = "read big endian", .args = {"dpi"}, .out = "45000x258\n",
         .mice = {DA4 + ",answer=01afc80102@04:85"}, .reports = get_dpi(0x1f)},
        {.name = "read below the model minimum", .args = {"dpi"}, .err = READ_DPI_RANGE,
         .status = 1, .mice = {DA2 + ",dpi=99x800"}, .reports = get_dpi(0x3f)},
        {.name = "read above the model maximum", .args = {"dpi"}, .err = READ_DPI_RANGE,
         .status = 1, .mice = {DA2 + ",dpi=800x20001"}, .reports = get_dpi(0x3f)},
        {.name = "read of zeros", .args = {"dpi"}, .err = READ_DPI_RANGE, .status = 1,
         .mice = {DA2 + ",answer=0100000000@04:85"}, .reports = get_dpi(0x3f)},
        {.name = "read failure prints nothing", .args = {"dpi"},
         .err = AWAY, .status = 1,
         .mice = {DA2 + ",status=04"}, .reports = get_dpi(0x3f)},
        {.name = "Naga X txn", .args = {"dpi", "800"}, .out = "DPI set to 800\n",
         .mice = {NAGA_X}, .reports = set_dpi(0x1f, "01 03 20 03 20 00 00")},
        {.name = "Mamba Elite txn", .args = {"dpi"}, .out = "800x800\n", .mice = {MAMBA_ELITE},
         .reports = get_dpi(0x1f)},
        {.name = "Lancehead txn", .args = {"dpi", "16000"}, .out = "DPI set to 16000\n",
         .mice = {LANCEHEAD}, .reports = set_dpi(0x3f, "01 3e 80 3e 80 00 00")},
        {.name = "no dpi group read", .args = {"dpi"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {ABYSSUS_1800}, .reports = ""},
        {.name = "no dpi group write", .args = {"dpi", "800"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {ABYSSUS_1800}, .reports = ""},
        {.name = "no dpi group before range", .args = {"dpi", "99"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = {ABYSSUS_1800}, .reports = ""},
    };
}

// The rows pair mistakes to pin the order of the checks. Missing stage values, a missing --active
// and text that does not parse come first, then the model's dpi group, then the stage count, the
// active stage, and last the DPI of each stage. Moving a check changes which message the user
// sees, even though nothing is sent either way.
std::vector<CliCase> stage_write_cases() {
    // Two rows share these bytes, as both spell the same request. After 01 come active stage 2 and
    // count 2; then record 00 with 0x0190 twice, for 400x400, and record 01 with 0x0320 and
    // 0x0640, for 800x1600. Active counts from 1 while the record numbers count from 0.
    const std::string two = "01 02 02 00 01 90 01 90 00 00 01 03 20 06 40 00 00";
    // Stage text may use x, X or a comma between the axes, a plus sign before either number and
    // blanks around the whole value, Unicode ones included. Blanks inside, a second separator and
    // a minus sign are refused. A single number sets both axes. 65536 fails while parsing, as it
    // exceeds 16 bits, whereas 45001 parses and fails the range check instead of being lowered to
    // 45000.
    return {
        {.name = "two stages active 2", .args = {"stages", "--active", "2", "400", "800x1600"},
         .out = "DPI stages updated, active = stage 2\n", .mice = {DA2},
         .reports = set_stages(0x3f, two)},
        {.name = "separators and blanks", .args = {"stages", "--active=2", " 400X400 ", "800,1600"},
         .out = "DPI stages updated, active = stage 2\n", .mice = {DA2},
         .reports = set_stages(0x3f, two)},
        {.name = "unicode blanks trimmed",
         .args = {"stages", "--active", "1", "\u3000800,+1600\u00a0", "\t400\n"},
         .out = "DPI stages updated, active = stage 1\n", .mice = {DA2},
         .reports = set_stages(0x3f, "01 01 02 00 03 20 06 40 00 00 01 01 90 01 90 00 00")},
        {.name = "five stages at the limits",
         .args = {"stages", "--active", "5", "100", "+200x300", "20000x100", "1000", "20000"},
         .out = "DPI stages updated, active = stage 5\n", .mice = {DA2},
         .reports = set_stages(0x3f, "01 05 05 00 00 64 00 64 00 00 01 00 c8 01 2c 00 00 "
                                     "02 4e 20 00 64 00 00 03 03 e8 03 e8 00 00 "
                                     "04 4e 20 4e 20 00 00")},
        {.name = "one stage on a one-stage model", .args = {"stages", "--active", "1", "2000"},
         .out = "DPI stages updated, active = stage 1\n", .mice = {ABYSSUS_2000},
         .reports = set_stages(0xff, "01 01 01 00 07 d0 07 d0 00 00")},
        {.name = "V4 Pro txn", .args = {"stages", "--active", "1", "45000x100"},
         .out = "DPI stages updated, active = stage 1\n", .mice = {DA4},
         .reports = set_stages(0x1f, "01 01 01 00 af c8 00 64 00 00")},
        {.name = "two on a one-stage model", .args = {"stages", "--active", "1", "800", "1600"},
         .err = STAGE_COUNT, .status = 1, .mice = {ABYSSUS_2000}, .reports = ""},
        {.name = "six stages", .args = {"stages", "--active", "1", "1", "2", "3", "4", "5", "6"},
         .err = STAGE_COUNT, .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "count before active", .args = {"stages", "--active", "9", "800", "1600"},
         .err = STAGE_COUNT, .status = 1, .mice = {ABYSSUS_2000}, .reports = ""},
        {.name = "active beyond count", .args = {"stages", "--active", "3", "800", "1600"},
         .err = ACTIVE_RANGE, .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "active 0", .args = {"stages", "--active", "0", "800"}, .err = ACTIVE_RANGE,
         .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "active before stage values", .args = {"stages", "--active", "3", "99", "1600"},
         .err = ACTIVE_RANGE, .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "stage below minimum", .args = {"stages", "--active", "1", "800", "99x800"},
         .err = STAGE_DPI_RANGE, .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "stage Y above maximum", .args = {"stages", "--active", "1", "800x20001"},
         .err = STAGE_DPI_RANGE, .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "stage values are not clamped", .args = {"stages", "--active", "1", "45001"},
         .err = STAGE_DPI_RANGE, .status = 1, .mice = {DA4}, .reports = ""},
        {.name = "inner blanks", .args = {"stages", "--active", "1", "400 x 400"},
         .err = INVALID_DIGIT, .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "empty X", .args = {"stages", "--active", "1", "x400"},
         .err = "Error: cannot parse integer from empty string\n", .status = 1, .mice = {DA2},
         .reports = ""},
        {.name = "second separator", .args = {"stages", "--active", "1", "400x400x400"},
         .err = INVALID_DIGIT, .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "negative Y", .args = {"stages", "--active", "1", "800x-400"},
         .err = INVALID_DIGIT, .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "empty Y", .args = {"stages", "--active", "1", "800x"},
         .err = "Error: cannot parse integer from empty string\n", .status = 1, .mice = {DA2},
         .reports = ""},
        {.name = "sign alone", .args = {"stages", "--active", "1", "+"},
         .err = INVALID_DIGIT, .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "above 16 bits", .args = {"stages", "--active", "1", "800", "65536"},
         .err = "Error: number too large to fit in target type\n", .status = 1, .mice = {DA2},
         .reports = ""},
        {.name = "parse error before range checks", .args = {"stages", "--active", "9", "99", "x1"},
         .err = "Error: cannot parse integer from empty string\n", .status = 1, .mice = {DA2},
         .reports = ""},
        {.name = "active without stages", .args = {"stages", "--active", "1"}, .err = NO_STAGE,
         .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "stages without active", .args = {"stages", "800", "1600"}, .err = NO_ACTIVE,
         .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "no dpi group write", .args = {"stages", "--active", "1", "800"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {ABYSSUS_1800}, .reports = ""},
        {.name = "no dpi group before count",
         .args = {"stages", "--active", "9", "1", "2", "3", "4", "5", "6"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {ABYSSUS_1800}, .reports = ""},
        // The argument checks of the handler come before the model's group.
        {.name = "no dpi group parse error first", .args = {"stages", "--active", "1", "x400"},
         .err = "Error: cannot parse integer from empty string\n", .status = 1,
         .mice = {ABYSSUS_1800}, .reports = ""},
        {.name = "no dpi group missing stages first", .args = {"stages", "--active", "1"},
         .err = NO_STAGE, .status = 1, .mice = {ABYSSUS_1800}, .reports = ""},
        {.name = "mouse refuses the write", .args = {"stages", "--active", "1", "800"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {DA2 + ",status=05@04:06"},
         .reports = set_stages(0x3f, "01 01 01 00 03 20 03 20 00 00")},
        {.name = "no dpi group missing active first", .args = {"stages", "800"}, .err = NO_ACTIVE,
         .status = 1, .mice = {ABYSSUS_1800}, .reports = ""},
    };
}

// A stage list is printed only after the whole answer has passed, in the order count, active
// stage, DPI of each stage. The output marks the active stage with a star and numbers the stages
// from 1, although the records in the answer start at 0.
std::vector<CliCase> stage_read_cases() {
    // The count is held against the model, not against what an answer can carry: 6 is refused on a
    // five-stage mouse even though 11 records are present. 20 claims more records than the answer
    // has, so it must be refused before the records are walked. The row with 800/0/1600 puts the
    // bad stage in the middle, so checking the first or last alone would not catch it.
    return {
        {.name = "default stages", .args = {"stages"},
         .out = "Active: stage 1\n * 1: 800x800\n   2: 1600x1600\n   3: 3200x3200\n", .mice = {DA2},
         .reports = get_stages(0x3f)},
        {.name = "active 2", .args = {"stages"},
         .out = "Active: stage 2\n   1: 400x400\n * 2: 800x1600\n",
         .mice = {DA2 + ",stages=2:400/800x1600"}, .reports = get_stages(0x3f)},
        {.name = "five stages, the last active", .args = {"stages"},
         .out = "Active: stage 5\n   1: 100x150\n   2: 200x250\n   3: 300x350\n   4: 400x450\n"
                " * 5: 500x550\n",
         .mice = {DA2 + "," + eleven_stage_answer(5, 5)}, .reports = get_stages(0x3f)},
        // Answers the model rules out are refused, not listed.
        {.name = "count 0", .args = {"stages"}, .err = READ_STAGE_COUNT, .status = 1,
         .mice = {DA2 + ",answer=010200@04:86"}, .reports = get_stages(0x3f)},
        {.name = "count above the model's five", .args = {"stages"}, .err = READ_STAGE_COUNT,
         .status = 1, .mice = {DA2 + "," + eleven_stage_answer(1, 6)}, .reports = get_stages(0x3f)},
        {.name = "count 20", .args = {"stages"}, .err = READ_STAGE_COUNT, .status = 1,
         .mice = {DA2 + "," + eleven_stage_answer(11, 20)}, .reports = get_stages(0x3f)},
        {.name = "two stages on a one-stage model", .args = {"stages"}, .err = READ_STAGE_COUNT,
         .status = 1, .mice = {ABYSSUS_2000 + ",stages=1:800/1600"},
         .reports = get_stages(0xff)},
        {.name = "active 0", .args = {"stages"}, .err = READ_ACTIVE, .status = 1,
         .mice = {DA2 + ",stages=0:800/1600"}, .reports = get_stages(0x3f)},
        {.name = "active beyond count", .args = {"stages"}, .err = READ_ACTIVE, .status = 1,
         .mice = {DA2 + ",stages=3:800/1600"}, .reports = get_stages(0x3f)},
        {.name = "active 228", .args = {"stages"}, .err = READ_ACTIVE, .status = 1,
         .mice = {DA2 + ",stages=228:800/1600"}, .reports = get_stages(0x3f)},
        {.name = "a stage of 0x0", .args = {"stages"}, .err = READ_STAGE_DPI, .status = 1,
         .mice = {DA2 + ",stages=1:800/0/1600"}, .reports = get_stages(0x3f)},
        {.name = "a stage above the model maximum", .args = {"stages"}, .err = READ_STAGE_DPI,
         .status = 1, .mice = {DA2 + ",stages=1:800/20001x800"}, .reports = get_stages(0x3f)},
        {.name = "Mamba Elite txn", .args = {"stages"}, .out = "Active: stage 1\n * 1: 800x800\n",
         .mice = {MAMBA_ELITE + ",stages=1:800"}, .reports = get_stages(0x1f)},
        {.name = "no dpi group read", .args = {"stages"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {ABYSSUS_1800}, .reports = ""},
        // The Mamba 2015 has a DPI but no stage commands: nothing is sent.
        {.name = "Mamba 2015 has no stage read", .args = {"stages"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = {MAMBA_2015}, .reports = ""},
        {.name = "Mamba 2015 has no stage write", .args = {"stages", "--active", "1", "800"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {MAMBA_2015_DOCK}, .reports = ""},
    };
}

// Covers the mice that use the one-request polling commands. The rates accepted are 125, 500 and
// 1000 Hz. As with dpi, a missing group is reported before a bad rate.
std::vector<CliCase> poll_cases() {
    // 250 Hz is refused although 1000 / 250 gives a whole code, 4, and a mouse answering 04 is
    // likewise reported as unknown. Code 00 has to be refused too: it is no divisor of 1000 and so
    // stands for no rate.
    return {
        {.name = "set 1000", .args = {"poll", "1000"}, .out = "Polling rate set to 1000 Hz\n",
         .mice = {DA2}, .reports = set_poll(0x3f, "01")},
        {.name = "set 500", .args = {"poll", "500"}, .out = "Polling rate set to 500 Hz\n",
         .mice = {DA2}, .reports = set_poll(0x3f, "02")},
        {.name = "set 125", .args = {"poll", "125"}, .out = "Polling rate set to 125 Hz\n",
         .mice = {DA2}, .reports = set_poll(0x3f, "08")},
        {.name = "250 refused", .args = {"poll", "250"}, .err = RATE, .status = 1, .mice = {DA2},
         .reports = ""},
        {.name = "0 refused", .args = {"poll", "0"}, .err = RATE, .status = 1, .mice = {DA2},
         .reports = ""},
        {.name = "read 1000", .args = {"poll"}, .out = "1000 Hz\n", .mice = {DA2},
         .reports = get_poll(0x3f)},
        {.name = "read 500", .args = {"poll"}, .out = "500 Hz\n", .mice = {DA2 + ",poll=500"},
         .reports = get_poll(0x3f)},
        {.name = "read 125", .args = {"poll"}, .out = "125 Hz\n", .mice = {DA2 + ",poll=125"},
         .reports = get_poll(0x3f)},
        {.name = "unknown code 04", .args = {"poll"}, .err = UNKNOWN_RATE, .status = 1,
         .mice = {DA2 + ",answer=04@00:85"}, .reports = get_poll(0x3f)},
        {.name = "unknown code 00", .args = {"poll"}, .err = UNKNOWN_RATE, .status = 1,
         .mice = {DA2 + ",answer=00@00:85"}, .reports = get_poll(0x3f)},
        {.name = "Naga X txn", .args = {"poll", "500"}, .out = "Polling rate set to 500 Hz\n",
         .mice = {NAGA_X}, .reports = set_poll(0x1f, "02")},
        {.name = "Mamba Elite txn", .args = {"poll", "125"}, .out = "Polling rate set to 125 Hz\n",
         .mice = {MAMBA_ELITE}, .reports = set_poll(0xff, "08")},
        {.name = "Lancehead txn", .args = {"poll"}, .out = "1000 Hz\n", .mice = {LANCEHEAD},
         .reports = get_poll(0x3f)},
        {.name = "no polling group read", .args = {"poll"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {DIAMONDBACK}, .reports = ""},
        {.name = "no polling group write", .args = {"poll", "500"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = {DIAMONDBACK}, .reports = ""},
        {.name = "no polling group before rate", .args = {"poll", "250"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = {DIAMONDBACK}, .reports = ""},
    };
}

// Covers the mice whose rate is written with two requests and read with one. The codes divide 8000
// Hz, so 125 Hz is 64, sent as 40, and 500 Hz is 16, sent as 10. The 250 Hz gap is the same as
// with the plain commands, although 8000 / 250 would give a whole 32.
std::vector<CliCase> hyper_poll_cases() {
    // The two failure rows fix what happens halfway. When the first request fails, the second must
    // not follow, so one frame is expected. With status=03@2 the fault falls on the second
    // request: both frames are in the log and the command still ends in an error instead of
    // claiming success.
    return {
        {.name = "set 8000", .args = {"poll", "8000"}, .out = "Polling rate set to 8000 Hz\n",
         .mice = {DA4}, .reports = set_hyper_poll(0x1f, "01")},
        {.name = "set 4000", .args = {"poll", "4000"}, .out = "Polling rate set to 4000 Hz\n",
         .mice = {DA4}, .reports = set_hyper_poll(0x1f, "02")},
        {.name = "set 2000", .args = {"poll", "2000"}, .out = "Polling rate set to 2000 Hz\n",
         .mice = {DA4}, .reports = set_hyper_poll(0x1f, "04")},
        {.name = "set 1000", .args = {"poll", "1000"}, .out = "Polling rate set to 1000 Hz\n",
         .mice = {DA4}, .reports = set_hyper_poll(0x1f, "08")},
        {.name = "set 500", .args = {"poll", "500"}, .out = "Polling rate set to 500 Hz\n",
         .mice = {DA4}, .reports = set_hyper_poll(0x1f, "10")},
        {.name = "set 125", .args = {"poll", "125"}, .out = "Polling rate set to 125 Hz\n",
         .mice = {DA4}, .reports = set_hyper_poll(0x1f, "40")},
        {.name = "Viper 8KHz second txn", .args = {"poll", "8000"},
         .out = "Polling rate set to 8000 Hz\n", .mice = {VIPER_8K},
         .reports = set_hyper_poll(0xff, "01")},
        {.name = "dongle second txn", .args = {"poll", "2000"},
         .out = "Polling rate set to 2000 Hz\n", .mice = {DONGLE},
         .reports = set_hyper_poll(0xff, "04")},
        {.name = "wired Viper Mini SE 1000", .args = {"poll", "1000"},
         .out = "Polling rate set to 1000 Hz\n", .mice = {VIPER_MINI_SE_WIRED},
         .reports = set_hyper_poll(0x1f, "08")},
        {.name = "250 refused", .args = {"poll", "250"}, .err = RATE, .status = 1, .mice = {DA4},
         .reports = ""},
        {.name = "wired Viper Mini SE 2000 refused", .args = {"poll", "2000"}, .err = RATE,
         .status = 1, .mice = {VIPER_MINI_SE_WIRED}, .reports = ""},
        {.name = "failing first write sends no second", .args = {"poll", "8000"},
         .err = "Error: device reported the command failed\n", .status = 1,
         .mice = {DA4 + ",status=03@00:40"}, .reports = frame(0x1f, 0x00, 0x40, 0x02, "00 01")},
        {.name = "failing second write", .args = {"poll", "8000"},
         .err = "Error: device reported the command failed\n", .status = 1,
         .mice = {DA4 + ",status=03@2"}, .reports = set_hyper_poll(0x1f, "01")},
        {.name = "read 1000", .args = {"poll"}, .out = "1000 Hz\n", .mice = {DA3},
         .reports = GET_HYPER_POLL},
        {.name = "read 8000", .args = {"poll"}, .out = "8000 Hz\n",
         .mice = {DA3 + ",poll=8000"}, .reports = GET_HYPER_POLL},
        {.name = "read 125", .args = {"poll"}, .out = "125 Hz\n", .mice = {DA3 + ",poll=125"},
         .reports = GET_HYPER_POLL},
        {.name = "read on the dongle", .args = {"poll"}, .out = "4000 Hz\n",
         .mice = {DONGLE + ",poll=4000"}, .reports = GET_HYPER_POLL},
        {.name = "unknown code 03", .args = {"poll"}, .err = UNKNOWN_RATE, .status = 1,
         .mice = {DA3 + ",answer=0003@00:c0"}, .reports = GET_HYPER_POLL},
    };
}

// Writes are limited to 60 to 900 seconds, but reads are not: 0, 1200 and even 65281 are shown as
// the mouse gives them. The last comes from the bytes ff 01, which read the other way round would
// be 511. A missing idle group is reported before a value out of range.
std::vector<CliCase> idle_cases() {
    return {
        {.name = "set 60", .args = {"idle", "60"}, .out = "Idle timeout set to 60 s\n",
         .mice = {DA2}, .reports = set_idle(0xff, "00 3c")},
        {.name = "set 900", .args = {"idle", "900"}, .out = "Idle timeout set to 900 s\n",
         .mice = {DA2}, .reports = set_idle(0xff, "03 84")},
        {.name = "set 300", .args = {"idle", "300"}, .out = "Idle timeout set to 300 s\n",
         .mice = {DA2}, .reports = set_idle(0xff, "01 2c")},
        {.name = "59 refused", .args = {"idle", "59"}, .err = IDLE_RANGE, .status = 1,
         .mice = {DA2}, .reports = ""},
        {.name = "901 refused", .args = {"idle", "901"}, .err = IDLE_RANGE, .status = 1,
         .mice = {DA2}, .reports = ""},
        {.name = "0 refused", .args = {"idle", "0"}, .err = IDLE_RANGE, .status = 1,
         .mice = {DA2}, .reports = ""},
        {.name = "read", .args = {"idle"}, .out = "300 s\n", .mice = {DA2},
         .reports = get_idle(0xff)},
        {.name = "read 0 unchanged", .args = {"idle"}, .out = "0 s\n", .mice = {DA2 + ",idle=0"},
         .reports = get_idle(0xff)},
        {.name = "read 1200 unchanged", .args = {"idle"}, .out = "1200 s\n",
         .mice = {DA2 + ",idle=1200"}, .reports = get_idle(0xff)},
        {.name = "read big endian", .args = {"idle"}, .out = "65281 s\n",
         .mice = {DA4 + ",answer=ff01@07:83"}, .reports = get_idle(0x1f)},
        {.name = "V4 Pro txn", .args = {"idle", "600"}, .out = "Idle timeout set to 600 s\n",
         .mice = {DA4}, .reports = set_idle(0x1f, "02 58")},
        {.name = "Lancehead txn", .args = {"idle", "300"}, .out = "Idle timeout set to 300 s\n",
         .mice = {LANCEHEAD}, .reports = set_idle(0xff, "01 2c")},
        {.name = "no idle group read", .args = {"idle"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {BASILISK}, .reports = ""},
        {.name = "no idle group write", .args = {"idle", "300"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {BASILISK}, .reports = ""},
        {.name = "no idle group before range", .args = {"idle", "59"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = {BASILISK}, .reports = ""},
        {.name = "Naga X has no idle", .args = {"idle"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {NAGA_X}, .reports = ""},
    };
}

// A battery query sends its reads one at a time and stops at the first that fails, printing
// nothing on standard output. The reports of the failure rows therefore grow by one frame from row
// to row.
std::vector<CliCase> battery_cases() {
    // Builds the expected text from percentages, not from the raw bytes given to the mouse, so
    // each row shows the conversion from 255 to 100 in its numbers.
    auto report = [](int level, const char* charging, int threshold) {
        return fmt::format("Level:     {}%\nCharging:  {}\nThreshold: {}%\n", level, charging,
                           threshold);
    };
    // Raw values are scaled by 100 / 255 and rounded to the nearest percent: 1 is 0.39 and prints
    // 0, 2 is 0.78 and prints 1, 128 is 50.2 and prints 50. The threshold is scaled alike, so 63
    // prints 25 and 12 prints 5. A charging byte other than 0 counts as yes, which the row with 2
    // shows. In the AA row the mouse would answer that it is charging, yet the output must say no.
    return {
        {.name = "default", .args = {"battery"}, .out = report(85, "no", 15), .mice = {DA2},
         .reports = get_battery(0x3f)},
        {.name = "full scale", .args = {"battery"}, .out = report(100, "no", 25),
         .mice = {DA2 + ",level=255,threshold=63"}, .reports = get_battery(0x3f)},
        {.name = "empty", .args = {"battery"}, .out = report(0, "no", 5),
         .mice = {DA2 + ",level=0,threshold=12"}, .reports = get_battery(0x3f)},
        {.name = "level 1 rounds down", .args = {"battery"}, .out = report(0, "no", 15),
         .mice = {DA2 + ",level=1"}, .reports = get_battery(0x3f)},
        {.name = "level 2 rounds up", .args = {"battery"}, .out = report(1, "no", 15),
         .mice = {DA2 + ",level=2"}, .reports = get_battery(0x3f)},
        {.name = "level 128", .args = {"battery"}, .out = report(50, "no", 15),
         .mice = {DA2 + ",level=128"}, .reports = get_battery(0x3f)},
        {.name = "charging 1", .args = {"battery"}, .out = report(85, "yes", 15),
         .mice = {DA2 + ",charging=1"}, .reports = get_battery(0x3f)},
        {.name = "charging 2", .args = {"battery"}, .out = report(85, "yes", 15),
         .mice = {DA2 + ",charging=0x02"}, .reports = get_battery(0x3f)},
        {.name = "level read fails: the mouse is away", .args = {"battery"},
         .err = AWAY, .status = 1,
         .mice = {DA2 + ",status=04@07:80"}, .reports = frame(0x3f, 0x07, 0x80, 0x02)},
        {.name = "charging read fails", .args = {"battery"},
         .err = "Error: device reported the command failed\n", .status = 1,
         .mice = {DA2 + ",status=03@07:84"},
         .reports = frame(0x3f, 0x07, 0x80, 0x02) + frame(0x3f, 0x07, 0x84, 0x02)},
        {.name = "threshold read fails", .args = {"battery"},
         .err = "Error: device reports the command is not supported\n", .status = 1,
         .mice = {DA2 + ",status=05@07:81"}, .reports = get_battery(0x3f)},
        {.name = "Lancehead txn", .args = {"battery"}, .out = report(85, "no", 15),
         .mice = {LANCEHEAD}, .reports = get_battery(0x1f)},
        // A mouse on AA cells is never asked whether it charges.
        {.name = "AA cells never charge", .args = {"battery"}, .out = report(85, "no", 15),
         .mice = {"1532:0083,charging=1"},
         .reports = frame(0xff, 0x07, 0x80, 0x02) + frame(0xff, 0x07, 0x81, 0x01)},
        {.name = "no battery group", .args = {"battery"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {VIPER_MINI}, .reports = ""},
    };
}

// The mouse keeps thresholds of 5 to 25 %: what is told is the percent sent.
const std::string LEAST_0 = "Low-battery threshold set to 5% (the least this mouse keeps; asked 0%)\n";

// Covers the threshold command. A read goes through the full battery query, so it sends three
// requests to print one number and fails if any of them fails. Above 100 the value is refused
// before a report is sent, but a missing battery group is reported ahead of that.
std::vector<CliCase> threshold_cases() {
    // The percent is scaled to 255, rounded and then held between 12 and 63. 5 % is 12.75 and goes
    // out as 13 (0d); 4 % is 10.2 and is raised to 12 (0c); 25 % is 63.75, which would round to
    // 64, and is held at 63 (3f). Both 12 and 13 print as 5 %. The note in brackets appears only
    // when the percent asked for differs from the one kept, so 5 and 25 have none.
    return {
        {.name = "0", .args = {"threshold", "0"}, .out = LEAST_0, .mice = {DA2},
         .reports = set_threshold(0x3f, "0c")},
        {.name = "4", .args = {"threshold", "4"},
         .out = "Low-battery threshold set to 5% (the least this mouse keeps; asked 4%)\n",
         .mice = {DA2}, .reports = set_threshold(0x3f, "0c")},
        {.name = "5", .args = {"threshold", "5"}, .out = "Low-battery threshold set to 5%\n",
         .mice = {DA2}, .reports = set_threshold(0x3f, "0d")},
        {.name = "10", .args = {"threshold", "10"}, .out = "Low-battery threshold set to 10%\n",
         .mice = {DA2}, .reports = set_threshold(0x3f, "1a")},
        {.name = "20", .args = {"threshold", "20"}, .out = "Low-battery threshold set to 20%\n",
         .mice = {DA2}, .reports = set_threshold(0x3f, "33")},
        {.name = "25", .args = {"threshold", "25"}, .out = "Low-battery threshold set to 25%\n",
         .mice = {DA2}, .reports = set_threshold(0x3f, "3f")},
        {.name = "26", .args = {"threshold", "26"},
         .out = "Low-battery threshold set to 25% (the most this mouse keeps; asked 26%)\n",
         .mice = {DA2}, .reports = set_threshold(0x3f, "3f")},
        {.name = "100", .args = {"threshold", "100"},
         .out = "Low-battery threshold set to 25% (the most this mouse keeps; asked 100%)\n",
         .mice = {DA2}, .reports = set_threshold(0x3f, "3f")},
        {.name = "101 refused", .args = {"threshold", "101"}, .err = PERCENT, .status = 1,
         .mice = {DA2}, .reports = ""},
        {.name = "255 refused", .args = {"threshold", "255"}, .err = PERCENT, .status = 1,
         .mice = {DA2}, .reports = ""},
        {.name = "read", .args = {"threshold"}, .out = "25%\n", .mice = {DA2 + ",threshold=63"},
         .reports = get_battery(0x3f)},
        {.name = "read 12", .args = {"threshold"}, .out = "5%\n", .mice = {DA2 + ",threshold=12"},
         .reports = get_battery(0x3f)},
        {.name = "read stops at failure", .args = {"threshold"},
         .err = "Error: device reported the command failed\n", .status = 1,
         .mice = {DA2 + ",status=03@07:84"},
         .reports = frame(0x3f, 0x07, 0x80, 0x02) + frame(0x3f, 0x07, 0x84, 0x02)},
        {.name = "write failure", .args = {"threshold", "10"},
         .err = "Error: device reported the command failed\n", .status = 1,
         .mice = {DA2 + ",status=03"}, .reports = set_threshold(0x3f, "1a")},
        {.name = "V4 Pro txn", .args = {"threshold", "0"}, .out = LEAST_0, .mice = {DA4},
         .reports = set_threshold(0x1f, "0c")},
        {.name = "Lancehead txn", .args = {"threshold", "10"},
         .out = "Low-battery threshold set to 10%\n", .mice = {LANCEHEAD},
         .reports = set_threshold(0x1f, "1a")},
        {.name = "no battery group read", .args = {"threshold"}, .err = NOT_SUPPORTED, .status = 1,
         .mice = {VIPER_MINI}, .reports = ""},
        {.name = "no battery group write", .args = {"threshold", "10"}, .err = NOT_SUPPORTED,
         .status = 1, .mice = {VIPER_MINI}, .reports = ""},
        {.name = "no battery group before range", .args = {"threshold", "101"},
         .err = NOT_SUPPORTED, .status = 1, .mice = {VIPER_MINI}, .reports = ""},
    };
}

/// Bad values where opening fails: the opening error is what the user sees.
std::vector<CliCase> open_first_cases() {
    // The mouse is present but cannot be opened, which separates this error from the one for no
    // mouse at all.
    const std::string denied = DA2 + ",deny-open";
    // Even missing or unreadable stage arguments, which need no mouse to detect, give way to the
    // opening error. The uncatalogued target is reported as unsupported rather than as not found,
    // though no such mouse is attached. The last row succeeds: 45000 is beyond the first mouse's
    // 20000, so the output and id 0x1f prove that -d chose the second one. The rows also place -d
    // both before and after the command.
    return {
        {.name = "threshold 150 no mouse", .args = {"threshold", "150"}, .err = NO_MOUSE,
         .status = 1},
        {.name = "stages without active no mouse", .args = {"stages", "800"}, .err = NO_MOUSE,
         .status = 1},
        {.name = "active without stages no mouse", .args = {"stages", "--active", "1"},
         .err = NO_MOUSE, .status = 1},
        {.name = "bad stage text no mouse", .args = {"stages", "--active", "1", "x400"},
         .err = NO_MOUSE, .status = 1},
        {.name = "dpi 99 no mouse", .args = {"dpi", "99"}, .err = NO_MOUSE, .status = 1},
        {.name = "poll 250 no mouse", .args = {"poll", "250"}, .err = NO_MOUSE, .status = 1},
        {.name = "idle 59 no mouse", .args = {"idle", "59"}, .err = NO_MOUSE, .status = 1},
        {.name = "battery no mouse", .args = {"battery"}, .err = NO_MOUSE, .status = 1},
        {.name = "dpi 99 absent target", .args = {"-d", "1532:00be", "dpi", "99"},
         .err = "Error: no Razer device with VID:PID 1532:00be found on this system\n",
         .status = 1, .mice = {DA2}, .reports = ""},
        {.name = "threshold 150 uncatalogued target",
         .args = {"threshold", "150", "-d", "1532:ffff"},
         .err = "Error: device 1532:ffff is not yet supported by orlix-hid\n", .status = 1,
         .mice = {DA2}, .reports = ""},
        {.name = "dpi 99 denied", .args = {"dpi", "99"}, .err = DENIED, .status = 1,
         .mice = {denied}, .reports = ""},
        {.name = "stages without active denied", .args = {"stages", "800"}, .err = DENIED,
         .status = 1, .mice = {denied}, .reports = ""},
        {.name = "poll 0 denied", .args = {"poll", "0"}, .err = DENIED, .status = 1,
         .mice = {denied}, .reports = ""},
        {.name = "idle 901 denied", .args = {"idle", "901"}, .err = DENIED, .status = 1,
         .mice = {denied}, .reports = ""},
        {.name = "threshold 101 denied", .args = {"threshold", "101"}, .err = DENIED, .status = 1,
         .mice = {denied}, .reports = ""},
        {.name = "battery denied", .args = {"battery"}, .err = DENIED, .status = 1,
         .mice = {denied}, .reports = ""},
        {.name = "target picks the V4 Pro", .args = {"-d", "1532:00be", "dpi", "45000"},
         .out = "DPI set to 45000\n", .mice = {DA2, DA4},
         .reports = set_dpi(0x1f, "01 af c8 af c8 00 00")},
    };
}

// One fixture serves the CliCase lists, so a new list needs only its function and an instantiation
// below.
class SettingsCases : public testing::TestWithParam<CliCase> {};
// The rows hold data only; running the command and comparing the results is left to check_case.
TEST_P(SettingsCases, Run) { orlix::test::check_case(GetParam()); }

// GoogleTest accepts only letters, digits and underscores in parameter names, while the row names
// hold blanks and punctuation, so they go through case_name. Names must also stay distinct within
// one list. Across lists they may repeat, as "Naga X txn" does, because the instantiation prefix
// differs.
auto row_name = [](const auto& i) { return orlix::test::case_name(i.param); };
INSTANTIATE_TEST_SUITE_P(Dpi, SettingsCases, testing::ValuesIn(dpi_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(StageWrite, SettingsCases, testing::ValuesIn(stage_write_cases()),
                         row_name);
INSTANTIATE_TEST_SUITE_P(StageRead, SettingsCases, testing::ValuesIn(stage_read_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Poll, SettingsCases, testing::ValuesIn(poll_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(HyperPoll, SettingsCases, testing::ValuesIn(hyper_poll_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Idle, SettingsCases, testing::ValuesIn(idle_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Battery, SettingsCases, testing::ValuesIn(battery_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Threshold, SettingsCases, testing::ValuesIn(threshold_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(OpenFirst, SettingsCases, testing::ValuesIn(open_first_cases()), row_name);

/// Several orlix runs against one mouse, so a write is seen by the read after it.
struct Session {
    std::string name;
    // A mouse description in the form the case lists use: the VID:PID, with options after commas
    // where needed. The runs of a script share this one mouse, so its state lasts from the first
    // to the second.
    std::string mouse;
    std::string script;  ///< shell text; "$0" is the orlix binary
    // Standard output of the runs in the script, joined in the order they ran.
    std::string out;
    // The requests of the whole script in order, the write's first and then the read's.
    std::string reports;
    // A row that leaves this out expects nothing on standard error.
    std::string err = {};
};

// Most scripts join write and read with &&, so a failed write ends the script with its own status
// and the test fails. The last row uses a semicolon because its write is meant to fail: the read
// must still run, show the old 800x800 and set the status to 0. This array uses GET_HYPER_POLL and
// LEAST_0 while it is initialised, so it has to stay below both.
const Session SESSIONS[] = {
    {"dpi", DA4, R"("$0" dpi 45000 && "$0" dpi)", "DPI set to 45000\n45000x45000\n",
     set_dpi(0x1f, "01 af c8 af c8 00 00") + get_dpi(0x1f)},
    {"stages", DA2, R"("$0" stages --active 2 400 800x1600 && "$0" stages)",
     "DPI stages updated, active = stage 2\nActive: stage 2\n   1: 400x400\n * 2: 800x1600\n",
     set_stages(0x3f, "01 02 02 00 01 90 01 90 00 00 01 03 20 06 40 00 00") + get_stages(0x3f)},
    {"poll", DA2, R"("$0" poll 125 && "$0" poll)", "Polling rate set to 125 Hz\n125 Hz\n",
     set_poll(0x3f, "08") + get_poll(0x3f)},
    {"HyperPolling", DONGLE, R"("$0" poll 8000 && "$0" poll)", "Polling rate set to 8000 Hz\n8000 Hz\n",
     set_hyper_poll(0xff, "01") + GET_HYPER_POLL},
    {"idle", DA2, R"("$0" idle 900 && "$0" idle)", "Idle timeout set to 900 s\n900 s\n",
     set_idle(0xff, "03 84") + get_idle(0xff)},
    {"threshold 0 reads back 5", DA2, R"("$0" threshold 0 && "$0" threshold)",
     LEAST_0 + "5%\n", set_threshold(0x3f, "0c") + get_battery(0x3f)},
    {"threshold 100 reads back 25", DA2, R"("$0" threshold 100 && "$0" battery)",
     "Low-battery threshold set to 25% (the most this mouse keeps; asked 100%)\n"
     "Level:     85%\nCharging:  no\nThreshold: 25%\n",
     set_threshold(0x3f, "3f") + get_battery(0x3f)},
    {"refused write leaves the value", DA2, R"("$0" dpi 99; "$0" dpi)", "800x800\n",
     get_dpi(0x3f), DPI_RANGE},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Session.
// Without it, a failing row would be shown as the raw bytes of the struct instead of its name.
void PrintTo(const Session& s, std::ostream* os) { *os << s.name; }

// Separate from SettingsCases because a row here is a shell script with several runs, not one
// command line.
class SettingsSession : public testing::TestWithParam<Session> {};
TEST_P(SettingsSession, WriteThenRead) {
    const Session& s = GetParam();
    // The simulator writes the requests to this file, which is read back after the script has
    // ended.
    const std::string log = orlix::test::temp_dir("settings-session") + "/log";
    orlix::test::Invocation inv;
    // What follows the -- is the command run against the simulated mouse. With sh -c, the first
    // argument after the script becomes $0, which is how the scripts reach the orlix binary
    // without its path in their text.
    inv.argv = {orlix::test::orlix_sim_bin(), "--mouse", s.mouse, "--report-log", log, "--", "sh",
                "-c", s.script, orlix::test::orlix_bin()};
    inv.env = orlix::test::base_environment();
    const auto done = orlix::test::run(inv);
    // Output and error are compared before the status, and none of these checks stops the test, so
    // one failing run reports every difference.
    EXPECT_EQ(done.out, s.out);
    EXPECT_EQ(done.err, s.err);
    // This is the status of the last command the shell ran. It holds for the refused write as
    // well, since the read after it succeeds.
    EXPECT_EQ(done.status, 0);
    std::ifstream in(log);
    std::stringstream reports;
    // If the log could not be opened, this leaves the text empty. Each session expects at least
    // one request, so a missing log shows up as a mismatch below.
    reports << in.rdbuf();
    EXPECT_EQ(reports.str(), s.reports);
}
INSTANTIATE_TEST_SUITE_P(Settings, SettingsSession, testing::ValuesIn(SESSIONS),
                         [](const auto& i) {
                             // case_name takes a CliCase, so a temporary one is made with just the
                             // name filled in. The shared row_name cannot be used here because the
                             // parameter is a Session.
                             return orlix::test::case_name({.name = i.param.name});
                         });

}  // namespace
