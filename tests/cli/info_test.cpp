// info through the real binary: the whole report, the reads it makes in order, which failing
// reads end it and which are passed over, and how the identity answers are decoded.
#include <gtest/gtest.h>

#include <iterator>

#include "cli_case.hpp"

using orlix::test::CliCase;
using orlix::test::frame;

namespace {

// The DeathAdder V2 Pro (Wired) has every group: txn 0x3f everywhere but idle (0xff).
const std::string DEATHADDER = "1532:007c";
// {BUILD_ID} is a placeholder for the build id, which changes from build to build, so no row can
// spell it out. These two lines come first in each report this mouse prints.
const std::string HEAD = "orlix:    {BUILD_ID}\nDevice:   Razer DeathAdder V2 Pro (Wired)\n";
// The second and third arguments are the pair that fault options name after the @ sign:
// status=04@00:81 strikes this read. The first argument is the txn, which has to match as well, so
// another model's report needs frames of its own.
const std::string FIRMWARE = frame(0x3f, 0x00, 0x81, 0x02);
// The last argument, 0x16, is 22, and 22 bytes is also the most of a serial that gets printed: the
// identity row that answers with the 24 letters A to X expects the text to end at V.
const std::string SERIAL = frame(0x3f, 0x00, 0x82, 0x16);
// An essential read: when it fails, the report ends after the identity lines with status 1. An
// answer that does not match the request is asked for again, so the "dpi fails" row expects this
// frame five times in a row.
const std::string DPI = frame(0x3f, 0x04, 0x85, 0x07, "01");
// Also essential. The answer is a code and not a rate in Hz, so a code outside the known ones,
// such as 03, is an error of its own. The DeathAdder V3 row asks 00:c0 instead, which is how it
// can report 8000 Hz.
const std::string POLL = frame(0x3f, 0x00, 0x85, 0x01);
// A wireless mouse that is switched off, asleep or out of range: its receiver answers status 04.
const std::string AWAY =
    "Error: Razer DeathAdder V2 Pro (Wired) does not answer: it is switched off, asleep or out "
    "of range of its receiver\n";
// The two data bytes are the storage byte and the LED. LED 04 is Logo; other rows ask for 01
// (Scroll), 00 or 05 (Matrix), 11 (Left) and 10 (Right).
const std::string LOGO = frame(0x3f, 0x0f, 0x84, 0x03, "01 04");
// A best-effort read: if it fails, or if the list it returns is one the model cannot have, the
// stage line is dropped and the reads after it still go out.
const std::string STAGES = frame(0x3f, 0x04, 0x86, 0x26, "01");
// First of the three reads behind the battery line. The raw value runs to 255 and is shown as a
// percentage: 255 gives 100%.
const std::string LEVEL = frame(0x3f, 0x07, 0x80, 0x02);
// Models on AA cells skip this read. Where it is made and fails, the threshold is not asked for
// and the whole battery line is left out, but idle is still read.
const std::string CHARGING = frame(0x3f, 0x07, 0x84, 0x02);
// The raw value is on the same scale of 255 as the level: 13 is 13/255, or 5.1%, and prints as 5%.
const std::string THRESHOLD = frame(0x3f, 0x07, 0x81, 0x01);
// The one read of this mouse with txn 0xff. The Lancehead uses the same frame, so its rows share
// this constant.
const std::string IDLE = frame(0xff, 0x07, 0x83, 0x02);
// The order is the order on the wire, and the rows compare against it as one string. Fault options
// that count exchanges rely on it too: @3 is DPI and @5 is LOGO. The sum is built from the
// constants above when the program starts, so it has to stay below them in the file.
const std::string ALL_READS =
    FIRMWARE + SERIAL + DPI + POLL + LOGO + STAGES + LEVEL + CHARGING + THRESHOLD + IDLE;

// With the rig's default state.
const std::string IDENTITY = "Firmware: v1.0\nSerial:   SIM007c-1\n";
// These two lines share a constant because both reads are essential and adjacent. Rows that end
// between them, such as the one with an unknown polling code, write the DPI line out by hand.
const std::string DPI_POLL = "DPI:      800x800\nPoll:     1000 Hz\n";
// Of this mouse's lines, the first that a failed read only removes. The raw value is printed
// unscaled, so 255 stands for itself and is not turned into a percentage.
const std::string BRIGHTNESS = "Brightness (Logo): 255\n";
// The virtual mouse's own stage list when a row gives no stages= option. The same three stages
// serve for several other models, but the Naga Trinity and the Mamba 2012 have a single stage and
// need their own text.
const std::string STAGES_LINE = "Stages:   active=stage 1 [800x800, 1600x1600, 3200x3200]\n";
// One line made from LEVEL, CHARGING and THRESHOLD, printed when they have all succeeded. A
// partial battery state is never expected: the row where only the charging read fails has no
// battery line.
const std::string BATTERY_LINE = "Battery:  85% (discharging), low at 15%\n";
// Last line of the report, and best-effort like the ones before it: when the mouse refuses the
// idle read, the report just ends one line earlier and the run still succeeds.
const std::string IDLE_LINE = "Idle:     300 s\n";

// The Abyssus 1800 has a polling group only, every txn 0xff.
const std::string ABYSSUS = "1532:0020";
// The two identity reads and the polling rate, with no DPI, zone, stage, battery or idle read. A
// group the model lacks must not be asked for at all, so an extra frame here is as wrong as an
// extra line in the text.
const std::string ABYSSUS_READS =
    frame(0xff, 0x00, 0x81, 0x02) + frame(0xff, 0x00, 0x82, 0x16) + frame(0xff, 0x00, 0x85, 0x01);

/// The whole Abyssus report with this serial line content.
std::string abyssus(const std::string& serial) {
    // The serial goes in exactly as given, so callers pass the text already decoded and escaped.
    // Firmware and rate are fixed at the defaults; rows that change the firmware write out the
    // whole report instead.
    return "orlix:    {BUILD_ID}\nDevice:   Razer Abyssus 1800\nFirmware: v1.0\nSerial:   " +
           serial + "\nPoll:     1000 Hz\n";
}

// With no --device option the message names 1532:0000, since no product was asked for. The "absent
// model" row shows the other form, where the chosen id appears.
const std::string NO_MOUSE = "Error: no Razer device with VID:PID 1532:0000 found on this system\n";

// Runs that succeed, so no row sets .err or .status. A string in .mice is a model id followed by
// comma-separated settings, and .reports holds the frames the run must send, in order. A setting
// that changes only an answer leaves .reports as it was, which is why the rows with impossible
// stage lists still expect ALL_READS.
std::vector<CliCase> report_cases() {
    // In the first row stages=2:400x400/1600x1600 means stage 2 is active out of two. The Naga
    // Trinity row guards a txn that differs for a single read: brightness goes out with 0x3f and
    // the rest with 0xff. Both Mamba rows read brightness through 03:83 instead of 0f:84. In the
    // last row the serial ends in -2 because the Abyssus is second in .mice, and the frames show
    // that the DeathAdder was not asked anything.
    return {
        {.name = "every group",
         .args = {"info"},
         .out = HEAD +
                "Firmware: v2.10\n"
                "Serial:   PM2035H01234567\n"
                "DPI:      1600x3200\n"
                "Poll:     500 Hz\n"
                "Brightness (Logo): 77\n"
                "Stages:   active=stage 2 [400x400, 1600x1600]\n"
                "Battery:  100% (charging), low at 5%\n"
                "Idle:     600 s\n",
         .mice = {DEATHADDER + ",firmware=2.10,device-serial=PM2035H01234567,dpi=1600x3200,"
                               "poll=500,brightness=77,stages=2:400x400/1600x1600,level=255,"
                               "charging=1,threshold=13,idle=600"},
         .reports = ALL_READS},
        {.name = "default state",
         .args = {"info"},
         .out = HEAD + IDENTITY + DPI_POLL + BRIGHTNESS + STAGES_LINE + BATTERY_LINE + IDLE_LINE,
         .mice = {DEATHADDER}, .reports = ALL_READS},
        // A stage list the model cannot have is a failed read: left out like one.
        {.name = "empty stage list", .args = {"info"},
         .out = HEAD + IDENTITY + DPI_POLL + BRIGHTNESS + BATTERY_LINE + IDLE_LINE,
         .mice = {DEATHADDER + ",stages=0:"}, .reports = ALL_READS},
        {.name = "six stages on a five-stage model", .args = {"info"},
         .out = HEAD + IDENTITY + DPI_POLL + BRIGHTNESS + BATTERY_LINE + IDLE_LINE,
         .mice = {DEATHADDER + ",stages=1:800/800/800/800/800/800"}, .reports = ALL_READS},
        {.name = "active stage 228", .args = {"info"},
         .out = HEAD + IDENTITY + DPI_POLL + BRIGHTNESS + BATTERY_LINE + IDLE_LINE,
         .mice = {DEATHADDER + ",stages=228:800/1600"}, .reports = ALL_READS},
        {.name = "a stage of 0x0", .args = {"info"},
         .out = HEAD + IDENTITY + DPI_POLL + BRIGHTNESS + BATTERY_LINE + IDLE_LINE,
         .mice = {DEATHADDER + ",stages=1:800/0"}, .reports = ALL_READS},
        {.name = "abyssus has poll only", .args = {"info"}, .out = abyssus("SIM0020-1"),
         .mice = {ABYSSUS}, .reports = ABYSSUS_READS},
        {.name = "trinity brightness txn and one stage",
         .args = {"info"},
         .out = "orlix:    {BUILD_ID}\n"
                "Device:   Razer Naga Trinity\n"
                "Firmware: v1.0\n"
                "Serial:   SIM0067-1\n"
                "DPI:      800x800\n"
                "Poll:     125 Hz\n"
                "Brightness (Matrix): 9\n"
                "Stages:   active=stage 1 [800x800]\n",
         .mice = {"1532:0067,poll=125,brightness=9"},
         .reports = frame(0xff, 0x00, 0x81, 0x02) + frame(0xff, 0x00, 0x82, 0x16) +
                    frame(0xff, 0x04, 0x85, 0x07, "01") + frame(0xff, 0x00, 0x85, 0x01) +
                    frame(0x3f, 0x0f, 0x84, 0x03, "01 00") + frame(0xff, 0x04, 0x86, 0x26, "01")},
        {.name = "HyperPolling rate", .args = {"info"},
         .out = "orlix:    {BUILD_ID}\n"
                "Device:   Razer DeathAdder V3\n"
                "Firmware: v1.0\n"
                "Serial:   SIM00b2-1\n"
                "DPI:      800x800\n"
                "Poll:     8000 Hz\n"
                "Stages:   active=stage 1 [800x800, 1600x1600, 3200x3200]\n",
         .mice = {"1532:00b2,poll=8000"},
         .reports = frame(0x1f, 0x00, 0x81, 0x02) + frame(0x1f, 0x00, 0x82, 0x16) +
                    frame(0x1f, 0x04, 0x85, 0x07, "01") + frame(0x1f, 0x00, 0xc0, 0x01) +
                    frame(0x1f, 0x04, 0x86, 0x26, "01")},
        {.name = "orochi 2011 has no identity reads", .args = {"info"},
         .out = "orlix:    {BUILD_ID}\nDevice:   Razer Orochi 2011\n", .mice = {"1532:0013"},
         .reports = ""},
        {.name = "mamba 2012 has no serial read", .args = {"info"},
         .out = "orlix:    {BUILD_ID}\nDevice:   Razer Mamba 2012 (Wired)\nFirmware: v1.0\n" +
                DPI_POLL + "Brightness (Scroll): 255\n" +
                "Stages:   active=stage 1 [800x800]\nBattery:  85% (discharging), low at 15%\n" +
                IDLE_LINE,
         .mice = {"1532:0024"},
         .reports = frame(0xff, 0x00, 0x81, 0x02) + frame(0xff, 0x04, 0x85, 0x07, "01") +
                    frame(0xff, 0x00, 0x85, 0x01) + frame(0xff, 0x03, 0x83, 0x03, "01 01") +
                    frame(0xff, 0x04, 0x86, 0x26, "01") +
                    frame(0xff, 0x07, 0x80, 0x02) + frame(0xff, 0x07, 0x84, 0x02) +
                    frame(0xff, 0x07, 0x81, 0x01) + frame(0xff, 0x07, 0x83, 0x02)},
        // No stage commands on this model: no stage read, and no line.
        {.name = "mamba 2015 has no stage read", .args = {"info"},
         .out = "orlix:    {BUILD_ID}\nDevice:   Razer Mamba 2015 (Wired)\n"
                "Firmware: v1.0\nSerial:   SIM0044-1\n" +
                DPI_POLL + "Brightness (Matrix): 255\n" + BATTERY_LINE + IDLE_LINE,
         .mice = {"1532:0044"},
         .reports = frame(0xff, 0x00, 0x81, 0x02) + frame(0xff, 0x00, 0x82, 0x16) +
                    frame(0xff, 0x04, 0x85, 0x07, "01") + frame(0xff, 0x00, 0x85, 0x01) +
                    frame(0xff, 0x03, 0x83, 0x03, "01 05") + frame(0xff, 0x07, 0x80, 0x02) +
                    frame(0xff, 0x07, 0x84, 0x02) + frame(0xff, 0x07, 0x81, 0x01) +
                    frame(0xff, 0x07, 0x83, 0x02)},
        // On AA cells: no charging read, so never charging, whatever the mouse would answer.
        {.name = "aa cells never charge", .args = {"info"},
         .out = "orlix:    {BUILD_ID}\nDevice:   Razer Basilisk X HyperSpeed\nFirmware: v1.0\n"
                "Serial:   SIM0083-1\n" + DPI_POLL + STAGES_LINE +
                "Battery:  85% (discharging), low at 15%\n" + IDLE_LINE,
         .mice = {"1532:0083,charging=1"},
         .reports = frame(0xff, 0x00, 0x81, 0x02) + frame(0xff, 0x00, 0x82, 0x16) +
                    frame(0xff, 0x04, 0x85, 0x07, "01") + frame(0xff, 0x00, 0x85, 0x01) +
                    frame(0xff, 0x04, 0x86, 0x26, "01") + frame(0xff, 0x07, 0x80, 0x02) +
                    frame(0xff, 0x07, 0x81, 0x01) + frame(0xff, 0x07, 0x83, 0x02)},
        {.name = "chosen by device option", .args = {"--device", "1532:0020", "info"},
         .out = abyssus("SIM0020-2"), .mice = {DEATHADDER, ABYSSUS}, .reports = ABYSSUS_READS},
    };
}

// The rows fall into two groups. Firmware, serial, DPI and polling rate are essential: a failure
// ends the run with status 1, and any lines already printed stay. Zones, stages, battery and idle
// are best-effort: a failure costs that line only, with no error text and no failing status.
std::vector<CliCase> failure_cases() {
    // A fault is aimed by command, as in status=03@0f:84, or by exchange counted from 1, as in
    // read-errno=EACCES@5. On the Basilisk V3 exchange 8 is the first zone, after two identity
    // reads, DPI, polling rate and three scroll reads. A status 04 or 07 answer is final after one
    // attempt, while a wrong sequence number is tried five times. A frame whose write fails still
    // counts in .reports, which is why the EACCES@3 row includes DPI.
    return {
        // A zone that cannot be read is left out, not shown as 0.
        {.name = "logo brightness fails", .args = {"info"},
         .out = HEAD + IDENTITY + DPI_POLL + STAGES_LINE + BATTERY_LINE + IDLE_LINE,
         .mice = {DEATHADDER + ",status=03@0f:84"}, .reports = ALL_READS},
        // EACCES on an open node is an I/O failure like another, not a reason to install rules.
        {.name = "access lost on a best-effort read", .args = {"info"},
         .out = HEAD + IDENTITY + DPI_POLL + STAGES_LINE + BATTERY_LINE + IDLE_LINE,
         .mice = {DEATHADDER + ",read-errno=EACCES@5"}, .reports = ALL_READS},
        {.name = "access lost on an essential read", .args = {"info"}, .out = HEAD + IDENTITY,
         .err = "Error: HID I/O error: hidapi error: ioctl (SFEATURE): Permission denied\n\n"
                "Caused by:\n    hidapi error: ioctl (SFEATURE): Permission denied\n",
         .status = 1, .mice = {DEATHADDER + ",write-errno=EACCES@3"},
         .reports = FIRMWARE + SERIAL + DPI},
        {.name = "first zone fails second goes on", .args = {"info"},
         .out = "orlix:    {BUILD_ID}\n"
                "Device:   Razer Basilisk V3\n"
                "Firmware: v1.0\n"
                "Serial:   SIM0099-1\n"
                "DPI:      800x800\n"
                "Poll:     1000 Hz\n"
                "Scroll:   tactile, acceleration off, smart reel on\n"
                "Brightness (Scroll): 255\n"
                "Brightness (Matrix): 255\n"
                "Stages:   active=stage 1 [800x800, 1600x1600, 3200x3200]\n",
         .mice = {"1532:0099,read-errno=EPIPE@8"},
         .reports = frame(0x1f, 0x00, 0x81, 0x02) + frame(0x1f, 0x00, 0x82, 0x16) +
                    frame(0x1f, 0x04, 0x85, 0x07, "01") + frame(0x1f, 0x00, 0x85, 0x01) +
                    frame(0x1f, 0x02, 0x94, 0x02, "01") + frame(0x1f, 0x02, 0x96, 0x02, "01") +
                    frame(0x1f, 0x02, 0x97, 0x02, "01") + frame(0x1f, 0x0f, 0x84, 0x03, "01 04") +
                    frame(0x1f, 0x0f, 0x84, 0x03, "01 01") + frame(0x1f, 0x0f, 0x84, 0x03, "01 00") +
                    frame(0x1f, 0x04, 0x86, 0x26, "01")},
        {.name = "stages fail", .args = {"info"},
         .out = HEAD + IDENTITY + DPI_POLL + BRIGHTNESS + BATTERY_LINE + IDLE_LINE,
         .mice = {DEATHADDER + ",status=03@04:86"}, .reports = ALL_READS},
        {.name = "battery charging read fails", .args = {"info"},
         .out = HEAD + IDENTITY + DPI_POLL + BRIGHTNESS + STAGES_LINE + IDLE_LINE,
         .mice = {DEATHADDER + ",status=03@07:84"},
         .reports = FIRMWARE + SERIAL + DPI + POLL + LOGO + STAGES + LEVEL + CHARGING + IDLE},
        {.name = "idle fails", .args = {"info"},
         .out = HEAD + IDENTITY + DPI_POLL + BRIGHTNESS + STAGES_LINE + BATTERY_LINE,
         .mice = {DEATHADDER + ",status=05@07:83"}, .reports = ALL_READS},
        {.name = "unknown polling code", .args = {"info"},
         .out = HEAD + IDENTITY + "DPI:      800x800\n",
         .err = "Error: invalid argument: device returned unknown polling rate code\n", .status = 1,
         .mice = {DEATHADDER + ",answer=03@00:85"}, .reports = FIRMWARE + SERIAL + DPI + POLL},
        // The head waits for the first answer: a mouse that is away gets the error alone.
        {.name = "firmware fails: the mouse is away", .args = {"info"},
         .err = AWAY, .status = 1,
         .mice = {DEATHADDER + ",status=04@00:81"}, .reports = FIRMWARE},
        {.name = "serial fails", .args = {"info"}, .out = HEAD + "Firmware: v1.0\n",
         .err = "Error: device returned unknown status byte 0x07\n", .status = 1,
         .mice = {DEATHADDER + ",status=07@00:82"}, .reports = FIRMWARE + SERIAL},
        {.name = "dpi fails", .args = {"info"}, .out = HEAD + IDENTITY,
         .err = "Error: response did not match request (class/cmd/seq mismatch)\n", .status = 1,
         .mice = {DEATHADDER + ",seq=0001@04:85"}, .reports = FIRMWARE + SERIAL + DPI + DPI + DPI + DPI + DPI},
        {.name = "no mouse", .args = {"info"}, .err = NO_MOUSE, .status = 1},
        {.name = "absent model", .args = {"-d", "1532:0020", "info"},
         .err = "Error: no Razer device with VID:PID 1532:0020 found on this system\n", .status = 1,
         .mice = {DEATHADDER}, .reports = ""},
        {.name = "denied open", .args = {"info"},
         .err = "Error: permission denied opening Razer HID node.\n"
                "Run `orlix udev install` to grant the local user access, or run with sudo.\n",
         .status = 1, .mice = {DEATHADDER + ",deny-open"}, .reports = ""},
    };
}

// How the bytes of the two identity answers become text. The Abyssus is used because its report is
// short, and no row states .reports, since the subject is the decoding and not the traffic.
std::vector<CliCase> identity_cases() {
    // Firmware is two bytes printed in decimal: ff 00 ff gives v255.0 and the third byte is
    // ignored. A serial ends at its first zero byte or after 22 bytes; with 21 letters and then c3
    // a9, the cut falls after c3 and the lone byte becomes U+FFFD. A truncated sequence such as e2
    // 82 gives one U+FFFD, not two. Some expected strings are split, as in "\xBD" "B", because B
    // and A are hex digits and would otherwise be read as part of the escape.
    return {
        {.name = "firmware minor in decimal", .args = {"info"},
         .out = "orlix:    {BUILD_ID}\nDevice:   Razer Abyssus 1800\nFirmware: v2.10\n"
                "Serial:   SIM0020-1\nPoll:     1000 Hz\n",
         .mice = {ABYSSUS + ",firmware=2.10"}},
        {.name = "firmware bytes as sent", .args = {"info"},
         .out = "orlix:    {BUILD_ID}\nDevice:   Razer Abyssus 1800\nFirmware: v255.0\n"
                "Serial:   SIM0020-1\nPoll:     1000 Hz\n",
         .mice = {ABYSSUS + ",answer=ff00ff@00:81"}},
        {.name = "serial empty", .args = {"info"}, .out = abyssus(""),
         .mice = {ABYSSUS + ",device-serial-hex=00414243"}},
        {.name = "serial stops at zero", .args = {"info"}, .out = abyssus("AB"),
         .mice = {ABYSSUS + ",device-serial-hex=4142004344"}},
        {.name = "serial untrimmed", .args = {"info"}, .out = abyssus(" A B "),
         .mice = {ABYSSUS + ",device-serial= A B "}},
        {.name = "serial of 22 bytes", .args = {"info"}, .out = abyssus("ABCDEFGHIJKLMNOPQRSTUV"),
         .mice = {ABYSSUS + ",answer=4142434445464748494a4b4c4d4e4f505152535455565758@00:82"}},
        {.name = "serial invalid utf-8", .args = {"info"},
         .out = abyssus("A\xEF\xBF\xBD" "B\xEF\xBF\xBD" "A\xC3\xA9"),
         .mice = {ABYSSUS + ",device-serial-hex=41ff42e28241c3a9"}},
        {.name = "serial cut inside a character", .args = {"info"},
         .out = abyssus("AAAAAAAAAAAAAAAAAAAAA\xEF\xBF\xBD"),
         .mice = {ABYSSUS + ",answer=414141414141414141414141414141414141414141c3a941@00:82"}},
        // Control characters cannot set the title, erase lines or start a line of their own.
        {.name = "serial with control characters", .args = {"info"},
         .out = abyssus("\\x1b]0;T\\x07\\x1b[2K\\x0d\\x0aBattery\\x9b\\x7f"),
         .mice = {ABYSSUS + ",device-serial-hex=1b5d303b54071b5b324b0d0a42617474657279c29b7f"}},
        {.name = "serial non-ascii kept", .args = {"info"}, .out = abyssus("caf\xC3\xA9 \xE2\x9C\x93"),
         .mice = {ABYSSUS + ",device-serial=caf\xC3\xA9 \xE2\x9C\x93"}},
    };
}

/// A mouse that goes away at any exchange ends the report with the disconnection, never with
/// a report that passes for whole: in text after the lines already read, with --json with
/// nothing on standard output.
std::vector<CliCase> disconnect_cases() {
    // Each exchange of the report, and the text it completes (the battery line needs three).
    const std::pair<std::string, std::string> exchanges[] = {
        {FIRMWARE, "Firmware: v1.0\n"}, {SERIAL, "Serial:   SIM007c-1\n"},
        {DPI, "DPI:      800x800\n"},    {POLL, "Poll:     1000 Hz\n"},
        {LOGO, BRIGHTNESS},              {STAGES, STAGES_LINE},
        {LEVEL, ""},                     {CHARGING, ""},
        {THRESHOLD, BATTERY_LINE},       {IDLE, IDLE_LINE},
    };
    std::vector<CliCase> out;
    // Holds the text expected before the exchange that fails. It starts with the head, so a
    // disconnection at exchange 1 is expected after the two head lines, unlike a status 04 answer
    // to the same read, which leaves standard output empty.
    std::string printed = HEAD;
    // Frames sent so far, including the one that fails. It therefore grows at the top of the loop
    // body, while printed grows at the bottom: the request has gone out, but its line has not been
    // earned.
    std::string written;
    // Ten exchanges, two sides and two output forms make 40 rows. From exchange 5 on the reads are
    // best-effort, yet the rows still expect status 1: a lost device is not passed over as a
    // refused read is.
    for (std::size_t i = 0; i < std::size(exchanges); ++i) {
        // Fault options count exchanges from 1, the array from 0.
        const std::string n = std::to_string(i + 1);
        written += exchanges[i].first;
        // The loop variable is a std::string and not auto, because the list holds plain character
        // pointers and the body needs find, substr and + on them. ENODEV is the error that stands
        // for a device that has gone; EACCES at the same place is an ordinary I/O failure.
        for (const std::string fault : {"write-errno=ENODEV@", "read-errno=ENODEV@"}) {
            // The text before the dash, "write" or "read", used only to tell the row names apart.
            const std::string side = fault.substr(0, fault.find('-'));
            for (const bool json : {false, true}) {
                // At exchange 3 with a read fault the mouse setting is read-errno=ENODEV@3, the
                // frames are FIRMWARE, SERIAL and DPI, and the text stops after the serial line.
                // Error text and status are the same in both output forms; only standard output
                // differs.
                CliCase c{.name = "gone at exchange " + n + " on " + side + (json ? " json" : ""),
                          .args = {"info"},
                          .out = json ? "" : printed,
                          .err = "Error: Razer device disconnected\n",
                          .status = 1,
                          .mice = {DEATHADDER + "," + fault + n},
                          .reports = written};
                // Placed before the subcommand. The JSON form makes the same exchanges in the same
                // order, so .reports needs no change.
                if (json) c.args.insert(c.args.begin(), "--json");
                out.push_back(std::move(c));
            }
        }
        // LEVEL and CHARGING add nothing, so the rows for exchanges 7, 8 and 9 all expect text
        // that ends with the stage line. The battery line first appears in the rows for exchange
        // 10.
        printed += exchanges[i].second;
    }
    return out;
}

/// Zone reads name their LED: an answer for another LED is stale and asked again, never shown
/// as this zone's value. The Lancehead (Wireless) has four zones, every txn 0x3f but idle's.
std::vector<CliCase> zone_target_cases() {
    // The serial follows the product id, 005a, as it does for each mouse whose row sets no serial.
    const std::string head = "orlix:    {BUILD_ID}\nDevice:   Razer Lancehead (Wireless)\n"
                             "Firmware: v1.0\nSerial:   SIM005a-1\n" + DPI_POLL;
    // What follows the zones. Its presence in each row shows that a zone that was retried or given
    // up does not stop the reads after it.
    const std::string rest = STAGES_LINE + BATTERY_LINE + IDLE_LINE;
    // Builds the brightness request for one LED with storage byte 01. The std::string is needed
    // for the +, since led is a bare character pointer.
    auto zone = [](const char* led) {
        return frame(0x3f, 0x0f, 0x84, 0x03, std::string("01 ") + led);
    };
    // Four exchanges, so the zone reads start at number 5; the @ numbers in the rows below depend
    // on that count.
    const std::string before = FIRMWARE + SERIAL + DPI + POLL;
    const std::string after = STAGES + LEVEL + CHARGING + THRESHOLD + IDLE;
    // All four zones hold 40, while the stray answers carry ff, which is 255. A stray value
    // accepted by mistake would therefore show up in the text as 255.
    const std::string zones =
        "Brightness (Logo): 40\nBrightness (Scroll): 40\nBrightness (Left): 40\n"
        "Brightness (Right): 40\n";
    // In the first row exchange 5 asks for LED 04 and gets 01 01 ff, so 04 is asked again at 6 and
    // the other zones follow. In the second, 5 and 6 both answer with storage byte 00, so the
    // third attempt is the good one. In the last, exchanges 5 and 6 serve Logo and Scroll, 7 to 11
    // are five attempts at LED 11, and exchange 12 moves on to LED 10.
    return {
        // Exchange 5 reads Logo (04); the mouse answers for Scroll (01) with another value.
        {.name = "another zone's answer is asked again", .args = {"info"},
         .out = head + zones + rest,
         .mice = {"1532:005a,brightness=40,answer=0101ff@5"},
         .reports =
             before + zone("04") + zone("04") + zone("01") + zone("11") + zone("10") + after},
        {.name = "another storage byte is asked again", .args = {"info"},
         .out = head + zones + rest,
         .mice = {"1532:005a,brightness=40,answer=0004ff@5-6"},
         .reports = before + zone("04") + zone("04") + zone("04") + zone("01") + zone("11") +
                    zone("10") + after},
        // Never the right LED: the zone is left out, the report goes on.
        {.name = "a zone that never answers for itself is left out", .args = {"info"},
         .out = head + "Brightness (Logo): 40\nBrightness (Scroll): 40\nBrightness (Right): 40\n" +
                rest,
         .mice = {"1532:005a,brightness=40,answer=0110ff@7-11"},
         .reports = before + zone("04") + zone("01") + zone("11") + zone("11") + zone("11") +
                    zone("11") + zone("11") + zone("10") + after},
    };
}

// One fixture for all five groups of rows. It holds no state, so a row carries everything its run
// needs and the order of runs does not matter.
class InfoCases : public testing::TestWithParam<CliCase> {};
TEST_P(InfoCases, Run) { orlix::test::check_case(GetParam()); }

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within an instantiation. The row names are sentences with spaces and punctuation, so case_name
// converts them; keep them distinct within a group.
auto row_name = [](const auto& i) { return orlix::test::case_name(i.param); };
INSTANTIATE_TEST_SUITE_P(Report, InfoCases, testing::ValuesIn(report_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Failures, InfoCases, testing::ValuesIn(failure_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Identity, InfoCases, testing::ValuesIn(identity_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Disconnect, InfoCases, testing::ValuesIn(disconnect_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(ZoneTarget, InfoCases, testing::ValuesIn(zone_target_cases()), row_name);

}  // namespace
