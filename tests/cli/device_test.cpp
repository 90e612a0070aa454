// Finding, opening and talking to mice: the list, the choice of mouse, and every way an
// exchange can fail, with the trace records each one leaves.
#include <gtest/gtest.h>

#include "cli_case.hpp"

using orlix::test::CliCase;
using orlix::test::frame;

namespace {

// The pair 1532:0000 stands in this text when the run names no mouse and none is present. With a
// catalogued model present on an unusable interface, or a pair given by -d, the same message
// carries that pair instead, as the rows of open_cases show.
const std::string NOT_FOUND = "Error: no Razer device with VID:PID 1532:0000 found on this system\n";
// Expected when no mouse could be opened and access was refused. One refused mouse is not enough
// for it: with a second, readable model present the run goes on with that one, unless -d named the
// refused mouse.
const std::string HINT =
    "Error: permission denied opening Razer HID node.\n"
    "Run `orlix udev install` to grant the local user access, or run with sudo.\n";

// Expected output of `list`, which takes its lines from enumeration and does not need to open a
// mouse: a node with deny-open is printed like the others. The designated initialisers have to
// follow the declaration order of CliCase's members, so a new field goes in at its place in that
// order, not at the end of the row.
std::vector<CliCase> list_cases() {
    // Lines come out in enumeration order, the order of .mice, with no sorting by id: 008a, 005b,
    // 0064 stays so. Control characters are escaped after the serial is decoded: the bytes c2 9b
    // are one character, U+009B, and print as \x9b, while 07 prints as \x07. An uncatalogued Razer
    // product or another vendor's device leaves no line.
    return {
        {.name = "one mouse", .args = {"list"}, .out = "Razer Cobra (1532:00a3) iface=0 serial=CB01\n",
         .mice = {"1532:00a3,serial=CB01"}},
        {.name = "several in enumeration order", .args = {"list"},
         .out = "Razer Viper Mini (1532:008a) iface=0 serial=VM\n"
                "Razer Abyssus V2 (1532:005b) iface=0 serial=AB\n"
                "Razer Basilisk (1532:0064) iface=0 serial=BA\n",
         .mice = {"1532:008a,serial=VM", "1532:005b,serial=AB", "1532:0064,serial=BA"},
         .sim_args = {"--hid", "046d:c077,serial=KB"}},
        {.name = "catalogued model on other interfaces only", .args = {"list"},
         .out = "No supported Razer devices found.\n",
         .mice = {"1532:00a3,iface=1", "1532:00a3,iface=2"}},
        // The Basilisk V3 takes its feature reports on interface 3, not 0.
        {.name = "model on interface 3", .args = {"list"},
         .out = "Razer Basilisk V3 (1532:0099) iface=3 serial=B3\n",
         .mice = {"1532:0099,iface=0,serial=B0", "1532:0099,iface=3,serial=B3"}},
        {.name = "interface zero twice", .args = {"list"},
         .out = "Razer Cobra (1532:00a3) iface=0 serial=S\nRazer Cobra (1532:00a3) iface=0 serial=S\n",
         .mice = {"1532:00a3,copies=2,serial=S"}},
        {.name = "empty serial", .args = {"list"}, .out = "Razer Cobra (1532:00a3) iface=0 serial=\n",
         .mice = {"1532:00a3,no-serial"}},
        {.name = "unreadable mouse still listed", .args = {"list"},
         .out = "Razer Cobra (1532:00a3) iface=0 serial=S\n", .mice = {"1532:00a3,deny-open,serial=S"}},
        {.name = "serial with control characters", .args = {"list"},
         .out = "Razer Cobra (1532:00a3) iface=0 serial=\\x1b]0;T\\x07\\x1b[2K\\x09\\x7f\\x9b\\x1b\n",
         .mice = {"1532:00a3,serial-hex=1b5d303b54071b5b324b097fc29b1b"}},
        // The serial is the kernel's bytes decoded as UTF-8 by the program, whatever the locale
        // (and without any locale files). umockdev takes only UTF-8 device descriptions, so the
        // U+FFFD for other bytes is left to the unit tests of the decoder (read_serial).
        {.name = "non-ascii serial in the C locale", .args = {"list"},
         .out = "Razer Cobra (1532:00a3) iface=0 serial=caf\xC3\xA9\n",
         .mice = {"1532:00a3,serial=caf\xC3\xA9"}, .env = {"LC_ALL=C"}},
        {.name = "non-ascii serial in a UTF-8 locale", .args = {"list"},
         .out = "Razer Cobra (1532:00a3) iface=0 serial=caf\xC3\xA9 \xE2\x9C\x93\n",
         .mice = {"1532:00a3,serial=caf\xC3\xA9 \xE2\x9C\x93"}, .env = {"LC_ALL=C.UTF-8"}},
        {.name = "uncatalogued razer and other vendors", .args = {"list"},
         .out = "No supported Razer devices found.\n", .mice = {"1532:ffff"},
         .sim_args = {"--hid", "046d:c077"}},
    };
}

// Which mouse a command ends up with when there are several, or when one cannot be used. Where two
// candidates are readable, they are given different DPI values or their nodes are told apart by
// the opening record, so that a wrong choice changes the expected text.
std::vector<CliCase> open_cases() {
    // Nodes are numbered from 0 in the order of .mice. The Basilisk is listed second in its row,
    // so its node is hidraw1, and this line proves that it was opened although the Cobra was
    // enumerated first.
    const std::string open_basilisk =
        "[DEBUG orlix_hid::transport] opening Razer device 1532:0064 interface 0 path \"/dev/hidraw1\"\n";
    // Refused access moves the choice on to the next model, but -d pins it: with 1532:00a3 named
    // and unreadable, the readable 1532:0064 is left alone and the run fails. Threshold 150 on an
    // unreadable mouse reports the refused access, not the value, so opening comes before the
    // range check. In the row with interface 1 first, that record takes hidraw0 and the two copies
    // on interface 0 take the next nodes, hence hidraw1.
    return {
        {.name = "catalogue order beats enumeration order", .args = {"dpi"}, .out = "1000x1000\n",
         .err = open_basilisk, .mice = {"1532:00a3", "1532:0064,dpi=1000"},
         .env = {"ORLIX_LOG=orlix_hid=debug"}},
        {.name = "unreadable first model is skipped", .args = {"dpi"}, .out = "800x800\n",
         .mice = {"1532:0064,deny-open", "1532:00a3"}},
        {.name = "only mouse unreadable", .args = {"dpi"}, .err = HINT, .status = 1,
         .mice = {"1532:00a3,deny-open"}, .reports = ""},
        {.name = "unreadable with a bad value", .args = {"threshold", "150"}, .err = HINT, .status = 1,
         .mice = {"1532:007c,deny-open"}},
        {.name = "named unreadable mouse", .args = {"-d", "1532:00a3", "info"}, .err = HINT,
         .status = 1, .mice = {"1532:0064", "1532:00a3,deny-open"}},
        {.name = "uncatalogued pair never opened", .args = {"-vv", "--device", "1532:ffff", "dpi"},
         .err = "Error: device 1532:ffff is not yet supported by orlix-hid\n", .status = 1,
         .mice = {"1532:ffff"}, .reports = ""},
        {.name = "catalogued pair absent", .args = {"-d", "1532:0064", "dpi"},
         .err = "Error: no Razer device with VID:PID 1532:0064 found on this system\n", .status = 1,
         .mice = {"1532:00a3"}},
        {.name = "interface 3 of the basilisk v3", .args = {"dpi"}, .out = "1600x1600\n",
         .mice = {"1532:0099,iface=0,dpi=800", "1532:0099,iface=3,dpi=1600"}},
        {.name = "only other interfaces present", .args = {"dpi"},
         .err = "Error: no Razer device with VID:PID 1532:00a3 found on this system\n", .status = 1,
         .mice = {"1532:00a3,iface=1"}},
        {.name = "first of several interface zero records", .args = {"-vv", "dpi"}, .out = "800x800\n",
         .err = "[DEBUG orlix_hid::transport] opening Razer device 1532:00a3 interface 0 path "
                "\"/dev/hidraw1\"\n",
         .mice = {"1532:00a3,iface=1", "1532:00a3,copies=2"}},
        {.name = "no mouse at all", .args = {"dpi", "800"}, .err = NOT_FOUND, .status = 1},
    };
}

/// A DPI read on the Razer Cobra (transaction id 0xff), traced, under each kind of answer.
std::vector<CliCase> exchange_cases() {
    // Appears once at the head of each expected log, however many attempts follow, because a retry
    // uses the node that is already open.
    const std::string open =
        "[DEBUG orlix_hid::transport] opening Razer device 1532:00a3 interface 0 path \"/dev/hidraw0\"\n";
    // The request as traced before it is sent. Its seven arguments match size=7; the leading 01 is
    // the storage byte, which the answer has to repeat.
    const std::string tx_line =
        "[TRACE orlix_hid::transport] TX class=04 cmd=85 txn=ff size=7 args=[01, 00, 00, 00, 00, 00, 00]\n";
    // The whole log of a run whose write or read fails, or whose answer has the wrong length: no
    // RX line follows, since an answer is traced only once its length has been accepted.
    const std::string tx = open + tx_line;
    // An answer with the normal DPI arguments under the given status. After the storage byte 01
    // come two big-endian values, 03 20 and 03 20: 0x0320 is 800, so with status 02 the command
    // prints 800x800.
    auto rx_line = [](const std::string& status) {
        return "[TRACE orlix_hid::transport] RX status=" + status +
               " args=[01, 03, 20, 03, 20, 00, 00]\n";
    };
    // Log of a run settled by its first answer, good or bad. Statuses 03 and above are final, so
    // their rows use this with one write, while 00 and 01 go through tried_again.
    auto rx = [&](const std::string& status) { return tx + rx_line(status); };
    // The request handed back unprocessed: its own arguments, status 00.
    const std::string unready_rx =
        "[TRACE orlix_hid::transport] RX status=00 args=[01, 00, 00, 00, 00, 00, 00]\n";
    // Statuses 00 and 01 are both retried and both end in the timeout error after the fifth
    // attempt. They differ only in the status quoted in the record, hence two texts.
    const std::string not_ready = "answer not ready (status 00)";
    const std::string not_ready_01 = "answer not ready (status 01)";
    // "Retry again": the request's head with empty arguments.
    const std::string busy_rx =
        "[TRACE orlix_hid::transport] RX status=01 args=[00, 00, 00, 00, 00, 00, 00]\n";
    // One reason for any mismatch in the answer: class, command, sequence and storage byte are not
    // told apart in the record. The match is checked before the status, so an answer with cmd=86
    // and status=05 is retried as stale and not reported as an unsupported command.
    const std::string stale =
        "stale answer (another request's class, command, sequence or target)";
    // An answer for another storage byte than the request's 01.
    const std::string other_storage_rx =
        "[TRACE orlix_hid::transport] RX status=02 args=[00, 03, 20, 03, 20, 00, 00]\n";
    // `failed` attempts that each end in `answer` and are tried again for `reason`.
    auto tried_again = [&](int failed, const std::string& answer, const std::string& reason) {
        // The opening record goes in here, outside the loop. A row that joins two calls of this
        // lambda would expect the mouse to be opened twice, which is why "unready, then stale"
        // spells out its second attempt by hand.
        std::string err = open;
        // Covers only attempts that are followed by another one. A fifth failure has no "trying
        // again" record, so rows that fail for good ask for 4 here and then add the last TX line,
        // the last RX line and the error themselves.
        for (int attempt = 1; attempt <= failed; ++attempt) {
            // The TX line is repeated because each attempt sends the request again before it
            // reads. tried_again(1, unready_rx, not_ready) gives the open, TX and RX lines, then
            // "attempt 1 of 5: answer not ready (status 00); trying again".
            err += tx_line + answer + "[DEBUG orlix_hid::transport] attempt " +
                   std::to_string(attempt) + " of 5: " + reason + "; trying again\n";
        }
        return err;
    };
    // The error when the fifth answer, too, belongs to another request. Earlier mismatches show up
    // only as debug records.
    const std::string mismatch = "Error: response did not match request (class/cmd/seq mismatch)\n";
    // The error when the fifth answer still has status 00 or 01. It comes from running out of
    // attempts, not from a read that failed: a failed read ends the exchange at once with its own
    // error.
    const std::string timeout = "Error: device timed out responding to command\n";
    // Status 04 is final: one request, no retry. The message names the model, so it has to change
    // along with the mouse used in row().
    const std::string away =
        "Error: Razer Cobra does not answer: it is switched off, asleep or out of range of its receiver\n";
    // The request as the mouse should receive it. Transaction id, class, command, size and first
    // argument have to agree with tx_line, which describes the same request in the trace.
    const std::string read = frame(0xff, 0x04, 0x85, 7, "01");
    // Expected record of what reached the mouse when the read is sent n times. It checks the
    // number of attempts independently of the log: five for a read that never succeeds, two when
    // the second attempt does.
    auto reads = [&](int n) {
        std::string log;
        for (int i = 0; i < n; ++i) log += read;
        return log;
    };
    // Trace level for the transport module lets both the TX/RX lines and the debug-level retry
    // records through, so each row built by row() checks the full course of its exchange.
    const std::vector<std::string> env = {"ORLIX_LOG=orlix_hid=trace"};
    // One `dpi` run under one fault. `writes` counts the requests that reach the mouse, not the
    // retries: 1 fits an exchange settled at once, and a retried row passes its failed attempts
    // plus the final one, so "stale@1-4" passes 5.
    auto row = [&](std::string name, std::string fault, std::string out, std::string err,
                   int status, int writes = 1) {
        // The fault is appended to the mouse's description after a comma: "status=05" becomes
        // "1532:00a3,status=05". A fault may itself hold several settings joined by commas, as
        // "unready@1,stale@2" does.
        return CliCase{.name = std::move(name), .args = {"dpi"}, .out = std::move(out),
                       .err = std::move(err), .status = status, .mice = {"1532:00a3," + fault},
                       .env = env, .reports = reads(writes)};
    };
    // Different kinds of failure share one count of five attempts: "unready, then stale" logs
    // attempt 1 for the first, attempt 2 for the second, and succeeds with its third write. A
    // failed read on a later attempt still ends the run, without using up the remaining attempts.
    // In the partial write, 91 bytes are the 90-byte report plus the report number that hidraw
    // expects in front. Answers of 90 and 91 bytes are both accepted, 64 and 92 are not.
    return {
        // Failures of the write, the read and its length end the exchange at once.
        row("unplugged on write", "write-errno=ENODEV", "", tx + "Error: Razer device disconnected\n", 1),
        row("refused write", "write-errno=EPIPE", "",
            tx + "Error: HID I/O error: hidapi error: ioctl (SFEATURE): Broken pipe\n\nCaused by:\n"
                 "    hidapi error: ioctl (SFEATURE): Broken pipe\n", 1),
        // Access refused on a node already open is no matter for the access rule.
        row("access lost on write", "write-errno=EACCES", "",
            tx + "Error: HID I/O error: hidapi error: ioctl (SFEATURE): Permission denied\n\n"
                 "Caused by:\n    hidapi error: ioctl (SFEATURE): Permission denied\n", 1),
        row("access lost on read", "read-errno=EACCES", "",
            tx + "Error: HID I/O error: hidapi error: ioctl (GFEATURE): Permission denied\n\n"
                 "Caused by:\n    hidapi error: ioctl (GFEATURE): Permission denied\n", 1),
        row("partial write", "partial-write=90", "",
            tx + "Error: HID I/O error: Failed to send all data: only sent 90 out of 91 bytes\n\n"
                 "Caused by:\n    Failed to send all data: only sent 90 out of 91 bytes\n", 1),
        row("unplugged on read", "read-errno=ENODEV", "", tx + "Error: Razer device disconnected\n", 1),
        row("refused read", "read-errno=EPIPE", "",
            tx + "Error: HID I/O error: hidapi error: ioctl (GFEATURE): Broken pipe\n\nCaused by:\n"
                 "    hidapi error: ioctl (GFEATURE): Broken pipe\n", 1),
        row("short read", "answer-len=64", "", tx + "Error: short HID read: got 64 bytes, expected 90\n", 1),
        row("empty read", "answer-len=0", "", tx + "Error: short HID read: got 0 bytes, expected 90\n", 1),
        row("over-long read", "answer-len=92", "", tx + "Error: short HID read: got 92 bytes, expected 90\n", 1),
        row("90-byte answer", "answer-len=90", "800x800\n", rx("02"), 0),
        row("91-byte answer", "answer-len=91", "800x800\n", rx("02"), 0),
        // An answer to another request is stale: the exchange is made again, five times at most.
        row("other class", "class=05", "", tried_again(4, rx_line("02"), stale) + tx_line + rx_line("02") + mismatch, 1, 5),
        row("other command", "cmd=86", "", tried_again(4, rx_line("02"), stale) + tx_line + rx_line("02") + mismatch, 1, 5),
        row("other sequence", "seq=0001", "", tried_again(4, rx_line("02"), stale) + tx_line + rx_line("02") + mismatch, 1, 5),
        row("mismatch before status", "cmd=86,status=05", "", tried_again(4, rx_line("05"), stale) + tx_line + rx_line("05") + mismatch, 1, 5),
        row("mismatch before status 00", "seq=0001,status=00", "", tried_again(4, rx_line("00"), stale) + tx_line + rx_line("00") + mismatch, 1, 5),
        row("stale first answer", "stale@1", "800x800\n", tried_again(1, rx_line("02"), stale) + tx_line + rx_line("02"), 0, 2),
        // The read names storage 01: an answer that does not repeat it is for another request.
        row("answer for another storage", "answer=00@1", "800x800\n", tried_again(1, other_storage_rx, stale) + tx_line + rx_line("02"), 0, 2),
        row("never the storage asked for", "answer=00", "", tried_again(4, other_storage_rx, stale) + tx_line + other_storage_rx + mismatch, 1, 5),
        row("stale four times", "stale@1-4", "800x800\n", tried_again(4, rx_line("02"), stale) + tx_line + rx_line("02"), 0, 5),
        // Status 00: not processed yet, so not a result either.
        row("status 00", "status=00", "", tried_again(4, rx_line("00"), not_ready) + tx_line + rx_line("00") + timeout, 1, 5),
        row("never ready", "unready", "", tried_again(4, unready_rx, not_ready) + tx_line + unready_rx + timeout, 1, 5),
        row("ready at the second attempt", "unready@1", "800x800\n", tried_again(1, unready_rx, not_ready) + tx_line + rx_line("02"), 0, 2),
        row("ready at the last attempt", "unready@1-4", "800x800\n", tried_again(4, unready_rx, not_ready) + tx_line + rx_line("02"), 0, 5),
        row("unready, then stale", "unready@1,stale@2", "800x800\n", tried_again(1, unready_rx, not_ready) + tx_line + rx_line("02") + "[DEBUG orlix_hid::transport] attempt 2 of 5: " + stale + "; trying again\n" + tx_line + rx_line("02"), 0, 3),
        row("unready, then a failed read", "unready@1,read-errno=EPIPE@2", "", tried_again(1, unready_rx, not_ready) + tx_line +
            "Error: HID I/O error: hidapi error: ioctl (GFEATURE): Broken pipe\n\nCaused by:\n"
            "    hidapi error: ioctl (GFEATURE): Broken pipe\n", 1, 2),
        // Status 01 to a read: "retry again", no value yet, whatever its arguments hold.
        row("status 01", "status=01", "", tried_again(4, rx_line("01"), not_ready_01) + tx_line + rx_line("01") + timeout, 1, 5),
        row("retry again, then the answer", "busy=1", "800x800\n", tried_again(1, busy_rx, not_ready_01) + tx_line + rx_line("02"), 0, 2),
        row("retry again at every attempt", "busy=5", "", tried_again(4, busy_rx, not_ready_01) + tx_line + busy_rx + timeout, 1, 5),
        row("status 03", "status=03", "", rx("03") + "Error: device reported the command failed\n", 1),
        // A receiver whose mouse is switched off, asleep or out of range.
        row("status 04", "status=04", "", rx("04") + away, 1),
        row("status 05", "status=05", "", rx("05") + "Error: device reports the command is not supported\n", 1),
        row("status 06", "status=06", "", rx("06") + "Error: device returned unknown status byte 0x06\n", 1),
        row("status ff", "status=ff", "", rx("ff") + "Error: device returned unknown status byte 0xff\n", 1),
        // Another transaction id and a wrong checksum are accepted as they come.
        row("answer as sent", "raw=0277000000070485010320032000", "800x800\n", rx("02"), 0),
        // A write answered status 01 was processed: busy, yet done.
        {.name = "write answered status 01", .args = {"dpi", "1600"}, .out = "DPI set to 1600\n",
         .mice = {"1532:00a3,busy=5"}, .reports = frame(0xff, 0x04, 0x05, 7, "01 06 40 06 40 00 00")},
    };
}

/// Status 01 ("retry again") on each kind of read: after four such answers the fifth attempt
/// gets the real value; when all five get it, the read fails as one never answered. A value
/// taken from it would show as 0, off or empty: the mice's settings here are none of those.
std::vector<CliCase> retry_again_cases() {
    // Lancehead (Wired): every group, answers within 800 us. Basilisk V3: the scroll wheel.
    const std::string lancehead = "1532:0059,charging=1";
    // With these settings the real answers print as "free" and "on", which an all-zero answer
    // could not produce. Smart reel is not set here and is still expected to be on, so that row
    // relies on the simulator's default.
    const std::string basilisk_v3 = "1532:0099,scroll-mode=1,scroll-acceleration=1";
    // What `info` prints before it needs any answer from the mouse: the row whose firmware read
    // fails expects exactly this much. {BUILD_ID} is literal text in this string; nothing in this
    // function replaces it.
    const std::string info_head = "orlix:    {BUILD_ID}\nDevice:   Razer Lancehead (Wired)\n";
    // The lines stand in the order in which `info` prints them, and it prints as it goes: when the
    // serial read fails, the firmware line is already out. Moving a line here means checking the
    // `before` texts and the substr() cut at "Battery:" below.
    const std::string info_out = info_head +
        "Firmware: v1.0\nSerial:   SIM0059-1\nDPI:      800x800\nPoll:     1000 Hz\n"
        "Brightness (Logo): 255\nBrightness (Scroll): 255\nBrightness (Left): 255\n"
        "Brightness (Right): 255\nStages:   active=stage 1 [800x800, 1600x1600, 3200x3200]\n"
        "Battery:  85% (charging), low at 15%\nIdle:     300 s\n";
    // `battery` makes more than one read for this block, and prints nothing if the level or the
    // charging read gets no value: both rows have an empty `before`, unlike those of `info`.
    const std::string battery = "Level:     85%\nCharging:  yes\nThreshold: 15%\n";
    // One entry per kind of read; the loop below turns it into two cases, one that recovers and
    // one that gives up. To cover another read, add an entry whose real value cannot be mistaken
    // for an empty answer.
    const struct {
        // Common part of both case names. It has to differ between entries, or two cases of the
        // suite would get the same name.
        std::string name;
        std::vector<std::string> args;
        // Description of the mouse without the fault, which the loop appends. It has to be a model
        // that supports the read in `selector`, or the busy answers would never be met.
        std::string mouse;
        std::string selector;  ///< class:command of the read
        std::string out;       ///< with the real value
        std::string before;    ///< printed before the read that never gets its value
    } reads[] = {
        {"battery level", {"battery"}, lancehead, "07:80", battery, ""},
        {"charging", {"battery"}, lancehead, "07:84", battery, ""},
        {"threshold", {"threshold"}, lancehead, "07:81", "15%\n", ""},
        {"idle", {"idle"}, lancehead, "07:83", "300 s\n", ""},
        {"poll", {"poll"}, lancehead, "00:85", "1000 Hz\n", ""},
        {"dpi", {"dpi"}, lancehead, "04:85", "800x800\n", ""},
        {"stages", {"stages"}, lancehead, "04:86",
         "Active: stage 1\n * 1: 800x800\n   2: 1600x1600\n   3: 3200x3200\n", ""},
        {"brightness", {"brightness"}, lancehead, "0f:84", "255\n", ""},
        {"firmware", {"info"}, lancehead, "00:81", info_out, info_head},
        {"serial", {"info"}, lancehead, "00:82", info_out, info_head + "Firmware: v1.0\n"},
        {"scroll mode", {"scroll"}, basilisk_v3, "02:94", "Mode:         free\nAcceleration: on\nSmart reel:   on\n", ""},
        {"smart reel", {"scroll"}, basilisk_v3, "02:97", "Mode:         free\nAcceleration: on\nSmart reel:   on\n", ""},
    };
    // Holds the generated pairs first, then the two `info` rows that do not fit the pattern
    // because they succeed although a read never gets its value.
    std::vector<CliCase> rows;
    for (const auto& r : reads) {
        // Four busy answers, limited to the one read by the selector: for the battery level the
        // mouse becomes "1532:0059,charging=1,busy=4@07:80". The fifth attempt brings the value,
        // so the output is the same as without any fault and nothing is said on standard error.
        rows.push_back({.name = r.name + " at the fifth attempt", .args = r.args, .out = r.out,
                        .mice = {r.mouse + ",busy=4@" + r.selector}});
        // A fifth busy answer uses up the last attempt. The command then fails with whatever it
        // had already printed: nothing for most reads, the head and the firmware line for the
        // serial.
        rows.push_back({.name = r.name + " never answered", .args = r.args, .out = r.before,
                        .err = "Error: device timed out responding to command\n", .status = 1,
                        .mice = {r.mouse + ",busy=5@" + r.selector}});
    }
    // info passes over a best-effort read that never gets its value, in text and JSON alike.
    rows.push_back({.name = "info without the battery never answered", .args = {"info"},
                    .out = info_out.substr(0, info_out.find("Battery:")) + "Idle:     300 s\n",
                    .mice = {lancehead + ",busy=5@07:80"}});
    // In JSON a value that could not be read is left out as a whole member, not written as null or
    // 0, so the object closes right after the battery. The ids are decimal: 0x1532 is 5426 and
    // 0x0059 is 89. The raw strings need the delimiter j because the text contains )" after
    // "Wired", which would end a plain raw string; the newline is an ordinary literal, since a raw
    // one would keep the backslash.
    rows.push_back({.name = "info json without the idle never answered", .args = {"--json", "info"},
                    .out = R"j({"version":"{BUILD_ID}","name":"Razer Lancehead (Wired)","id":"1532:0059",)j"
                           R"j("vendor_id":5426,"product_id":89,"firmware":{"major":1,"minor":0},)j"
                           R"j("serial":"SIM0059-1","dpi":{"x":800,"y":800},"poll":{"hz":1000},)j"
                           R"j("brightness":{"logo":255,"scroll":255,"left":255,"right":255},)j"
                           R"j("stages":{"active":1,"list":[{"x":800,"y":800},{"x":1600,"y":1600},)j"
                           R"j({"x":3200,"y":3200}]},"battery":{"level":85,"charging":true,"threshold":15}})j"
                           "\n",
                    .mice = {lancehead + ",busy=5@07:83"}});
    return rows;
}

// How -v and the ORLIX_LOG and ORLIX_LOG_STYLE variables decide what reaches standard error. The
// command is the same successful DPI read throughout, so standard output stays 800x800 and a
// faulty filter costs a warning, not the run.
std::vector<CliCase> logging_cases() {
    // The one debug-level record of a successful read, and so the difference between -v and -vv.
    const std::string open =
        "[DEBUG orlix_hid::transport] opening Razer device 1532:00a3 interface 0 path \"/dev/hidraw0\"\n";
    // The two trace-level records of a read that succeeds at its first attempt. They follow the
    // opening record, so rows at trace level expect open + trace in that order.
    const std::string trace =
        "[TRACE orlix_hid::transport] TX class=04 cmd=85 txn=ff size=7 args=[01, 00, 00, 00, 00, 00, 00]\n"
        "[TRACE orlix_hid::transport] RX status=02 args=[01, 03, 20, 03, 20, 00, 00]\n";
    // The same mouse in each row, so that differences in the expected log come from the options
    // and variables alone.
    const std::vector<std::string> cobra = {"1532:00a3"};
    // The -v flags add up across the command line: -vv before `dpi` and -v after it make three,
    // which is trace. The variable replaces that count and does not add to it: -vvv with
    // orlix_hid=debug shows the opening record but no TX or RX. The pattern after the slash is
    // matched against the message without its bracketed prefix, which is why ^RX finds a line that
    // is printed starting with "[TRACE". For colour, "Always" does not count as "always", and
    // "never" wins over CLICOLOR_FORCE=1.
    return {
        {.name = "quiet by default", .args = {"dpi"}, .out = "800x800\n", .mice = cobra},
        {.name = "info level", .args = {"-v", "dpi"}, .out = "800x800\n", .mice = cobra},
        {.name = "debug level", .args = {"dpi", "-vv"}, .out = "800x800\n", .err = open, .mice = cobra},
        {.name = "trace level", .args = {"-vv", "dpi", "-v"}, .out = "800x800\n", .err = open + trace,
         .mice = cobra},
        {.name = "four count as three", .args = {"-vvvv", "dpi"}, .out = "800x800\n",
         .err = open + trace, .mice = cobra},
        {.name = "variable replaces the count", .args = {"-vvv", "dpi"}, .out = "800x800\n",
         .err = open, .mice = cobra, .env = {"ORLIX_LOG=orlix_hid=debug"}},
        {.name = "empty variable", .args = {"-vvv", "dpi"}, .out = "800x800\n", .mice = cobra,
         .env = {"ORLIX_LOG="}},
        {.name = "message filter", .args = {"dpi"}, .out = "800x800\n",
         .err = "[TRACE orlix_hid::transport] RX status=02 args=[01, 03, 20, 03, 20, 00, 00]\n",
         .mice = cobra, .env = {"ORLIX_LOG=trace/^RX"}},
        {.name = "bad directive warned", .args = {"dpi"}, .out = "800x800\n",
         .err = "warning: invalid logging spec 'orlix_hid=loud', ignoring it\n", .mice = cobra,
         .env = {"ORLIX_LOG=orlix_hid=loud"}},
        {.name = "too many slashes", .args = {"dpi"}, .out = "800x800\n",
         .err = "warning: invalid logging spec 'a/b/c' (too many '/'s), ignoring it\n", .mice = cobra,
         .env = {"ORLIX_LOG=a/b/c"}},
        {.name = "back-reference refused", .args = {"dpi"}, .out = "800x800\n",
         .err = "warning: invalid regex filter - backreferences are not supported\n", .mice = cobra,
         .env = {"ORLIX_LOG=error/^T\\1111111111111111111111111111111111111"}},
        {.name = "colour forced", .args = {"-vv", "dpi"}, .out = "800x800\n",
         .err = "\x1b[90m[\x1b[0m\x1b[34mDEBUG\x1b[0m orlix_hid::transport\x1b[90m]\x1b[0m opening "
                "Razer device 1532:00a3 interface 0 path \"/dev/hidraw0\"\n",
         .mice = cobra, .env = {"ORLIX_LOG_STYLE=always"}},
        {.name = "colour style words are exact", .args = {"-vv", "dpi"}, .out = "800x800\n", .err = open,
         .mice = cobra, .env = {"ORLIX_LOG_STYLE=Always", "CLICOLOR_FORCE="}},
        {.name = "no colour even when forced", .args = {"-vv", "dpi"}, .out = "800x800\n", .err = open,
         .mice = cobra, .env = {"ORLIX_LOG_STYLE=never", "CLICOLOR_FORCE=1"}},
    };
}

// Empty fixture that carries the row as its parameter. The five groups below share it, so one test
// body serves all the tables.
class DeviceCases : public testing::TestWithParam<CliCase> {};
// The row is the whole test: check_case gets it and does the running and comparing, so a new case
// needs a new row and no new code here.
TEST_P(DeviceCases, Run) { orlix::test::check_case(GetParam()); }
INSTANTIATE_TEST_SUITE_P(List, DeviceCases, testing::ValuesIn(list_cases()),
                         [](const auto& i) { return orlix::test::case_name(i.param); });
INSTANTIATE_TEST_SUITE_P(Open, DeviceCases, testing::ValuesIn(open_cases()),
                         [](const auto& i) { return orlix::test::case_name(i.param); });
// Two rows may share a name across groups, since the group's prefix keeps the full test names
// apart; within this long table they may not.
INSTANTIATE_TEST_SUITE_P(Exchange, DeviceCases, testing::ValuesIn(exchange_cases()),
                         [](const auto& i) { return orlix::test::case_name(i.param); });
// retry_again_cases builds its names from each entry plus a suffix, "at the fifth attempt" or
// "never answered", which keeps the two cases of a pair distinct.
INSTANTIATE_TEST_SUITE_P(RetryAgain, DeviceCases, testing::ValuesIn(retry_again_cases()),
                         [](const auto& i) { return orlix::test::case_name(i.param); });
INSTANTIATE_TEST_SUITE_P(Logging, DeviceCases, testing::ValuesIn(logging_cases()),
                         [](const auto& i) { return orlix::test::case_name(i.param); });

}  // namespace
