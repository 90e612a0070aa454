// orlix-sim, seen from a hidapi client: what is enumerated, how the virtual mice answer, the
// faults they show on request, the report log, and how the command is run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli_case.hpp"
#include "process.hpp"

namespace {

using orlix::test::frame;

// One row of the Sim tables: how to start orlix-sim and what must come back. The rows are filled
// by position, so the field order is part of every table; a new field belongs at the end with a
// default, or the existing rows change meaning. Because the last fields have defaults, a row can
// stop after the expected output and thereby ask for exit status 0 and an empty standard error.
struct SimCase {
    // Serves twice: PrintTo shows it in failure messages, and case_name turns it into the last
    // part of the test's name. Two rows of one table must therefore still differ after punctuation
    // and spaces have become underscores.
    std::string name;
    // Each option and each value is an element of its own, such as "--mouse" followed by
    // "1532:00a3,copies=2". They go into the argument list as they are, with no shell between, so
    // they need no quoting.
    std::vector<std::string> sim;      ///< orlix-sim options before "--"
    // Usually built with sh(), but a row can name a program directly, as the one for a command
    // that cannot be found does.
    std::vector<std::string> command;  ///< after "--"; $PROBE in scripts is hid_probe
    // Compared as a whole and byte for byte, including the final newline, so an expected text has
    // to list every line the script lets through.
    std::string out;
    // The exit status of orlix-sim, which hands on that of the command: 7 for "exit 7", and 128 +
    // 15 = 143 when signal 15 ended it. The rows also expect 127 for a command that cannot be
    // found and 125 when orlix-sim rejects its own options.
    int status = 0;
    // Checked even when a row leaves it out; the default demands that nothing at all was written
    // to standard error.
    std::string err = {};
    // Left unset, the log is not looked at. An empty string is a real expectation: the file must
    // exist and hold nothing.
    std::optional<std::string> reports = {};  ///< exact report log
    // The last field, so a row that needs it must also spell out the ones before it. Such a row
    // passes {} for the report log, which leaves that unset and unchecked, whereas "" would demand
    // an empty log.
    std::vector<std::string> env = {};        ///< replaces or adds "NAME=value"
};

/// gtest shows the row's name, not its bytes.
void PrintTo(const SimCase& c, std::ostream* os) { *os << c.name; }

// The script is one argument, so the shell started by orlix-sim splits it and expands $PROBE and
// $UMOCKDEV_DIR, not the test. The exit status is that of the last command run: with "&&" an
// earlier failure ends the script and shows, with ";" it is passed over.
std::vector<std::string> sh(const std::string& script) { return {"sh", "-c", script}; }

/// A probe exchange that succeeded, as hid_probe prints it.
std::string ok(const std::string& answer) { return "send 91\nget 91 " + answer + "\n"; }

// What one run left behind. The checks are made by the tests, not here, so that two runs can also
// be compared with each other.
struct SimRun {
    orlix::test::Completed completed;
    std::optional<std::string> reports;  ///< nullopt when the log file was not created
};

// Runs orlix-sim once for the row and collects its output, exit status and report log. It uses
// only the options, the command and the environment of the row; the expected values are ignored,
// which lets the chaos tests pass rows with an empty expected output.
SimRun run_sim(const SimCase& c) {
    // The log lies outside the simulated device tree, in a directory made for the tests, so it can
    // still be read after orlix-sim has ended and its own tree is gone.
    const std::string log = orlix::test::temp_dir("sim") + "/reports";
    orlix::test::Invocation inv;
    inv.argv = {orlix::test::orlix_sim_bin()};
    inv.argv.insert(inv.argv.end(), c.sim.begin(), c.sim.end());
    // The log option is added behind the row's options but before "--", since what follows "--"
    // belongs to the command. The full line is then, for example: orlix-sim --mouse 1532:00a3
    // --report-log LOG -- sh -c SCRIPT.
    inv.argv.insert(inv.argv.end(), {"--report-log", log, "--"});
    inv.argv.insert(inv.argv.end(), c.command.begin(), c.command.end());
    inv.env = orlix::test::base_environment();
    // Scripts reach the probe through this variable, so it has to survive the way through
    // orlix-sim into the shell. It is added before the row's own entries, which could therefore
    // replace it.
    inv.env.push_back(std::string("PROBE=") + HID_PROBE_BIN);
    for (const auto& e : c.env) {
        // The key keeps its '=', so that replacing "FOO=" leaves a variable such as "FOOD=" alone.
        // Only the first '=' counts: "ASAN_OPTIONS=detect_leaks=1" gives the key "ASAN_OPTIONS=".
        // Entries must have the NAME=value form.
        const std::string key = e.substr(0, e.find('=') + 1);
        // rfind with position 0 tests for a prefix. The old value is removed before the new one is
        // added because an environment with the same name twice leaves it open which one a program
        // sees; the row that prints ASAN_OPTIONS depends on exactly one value. If a row names a
        // variable twice, the later entry wins.
        std::erase_if(inv.env, [&](const std::string& v) { return v.rfind(key, 0) == 0; });
        inv.env.push_back(e);
    }
    // The log is read only after this call has delivered the exit status, so the content is final.
    // The reports start as nullopt and stay so unless the file is found.
    SimRun r{orlix::test::run(inv), std::nullopt};
    // Keeps a log that was not created apart from one that is empty. Opening a missing file would
    // also yield an empty text, and the row "created when nothing is written" could then no longer
    // fail.
    if (std::filesystem::exists(log)) {
        std::ifstream in(log);
        std::stringstream ss;
        // With an empty file this inserts no characters and sets the fail bit of the string
        // stream. That does no harm here, because str() still returns the empty string, which is
        // the wanted result.
        ss << in.rdbuf();
        r.reports = ss.str();
    }
    return r;
}

// Holds no state: every row starts an orlix-sim of its own, so rows can run in any order or alone.
// The tables below share this one fixture and are told apart by their first argument, as in
// Records/Sim.Case/no_devices, so that prefix must be unique among them.
class Sim : public testing::TestWithParam<SimCase> {};

// All checks are EXPECT, so one failing run reports every mismatch at once; a wrong output is
// often explained by the text on standard error.
TEST_P(Sim, Case) {
    const SimCase& c = GetParam();
    SimRun r = run_sim(c);
    EXPECT_EQ(r.completed.out, c.out) << "standard output";
    EXPECT_EQ(r.completed.err, c.err) << "standard error";
    EXPECT_EQ(r.completed.status, c.status) << "exit status";
    // Asks whether the row gave an expectation, not whether it is non-empty, so an expected "" is
    // compared too.
    if (c.reports) {
        // Both sides are optionals. A log that was not created is nullopt and differs from "", so
        // the comparison also proves that the file exists.
        EXPECT_EQ(r.reports, c.reports) << "report log";
    }
}

// gtest accepts only ASCII letters, digits and underscores in the name of a parameterised test and
// rejects duplicates within a table. "partial-write; the answer still follows" becomes
// "partial_write__the_answer_still_follows": the semicolon and the space each give an underscore.
std::string case_name(const testing::TestParamInfo<SimCase>& info) {
    std::string s;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // have for bytes from 0x80 up.
    for (char ch : info.param.name) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return s;
}

// ---------------------------------------------------------------------------------------------
// Enumeration: records appear in command-line order (also past ten, where sysfs names stop
// sorting by number), with their ids, interface numbers, serials and names.

INSTANTIATE_TEST_SUITE_P(Records, Sim, testing::Values(
    SimCase{"thirteen records in command-line order",
        {"--mouse", "1532:00a3,copies=2", "--mouse", "1532:f001,iface=1,serial=ABC",
         "--mouse", "1532:008a,no-serial", "--hid", "046d:c077,name=Keyboard,serial=K1",
         "--hid", "1532:00a3,iface=2", "--mouse", "1532:0067,copies=3", "--mouse", "1532:f002",
         "--mouse", "1532:f003", "--mouse", "1532:f004", "--hid", "1:2"},
        sh("$PROBE list"),
        "/dev/hidraw0 1532:00a3 iface=0 serial=SIM00a3-1 product=Razer Cobra\n"
        "/dev/hidraw1 1532:00a3 iface=0 serial=SIM00a3-1 product=Razer Cobra\n"
        "/dev/hidraw2 1532:f001 iface=1 serial=ABC product=Razer Mouse 1532:f001\n"
        "/dev/hidraw3 1532:008a iface=0 serial= product=Razer Viper Mini\n"
        "/dev/hidraw4 046d:c077 iface=0 serial=K1 product=Keyboard\n"
        "/dev/hidraw5 1532:00a3 iface=2 serial=SIM00a3-5 product=HID Device 1532:00a3\n"
        "/dev/hidraw6 1532:0067 iface=0 serial=SIM0067-6 product=Razer Naga Trinity\n"
        "/dev/hidraw7 1532:0067 iface=0 serial=SIM0067-6 product=Razer Naga Trinity\n"
        "/dev/hidraw8 1532:0067 iface=0 serial=SIM0067-6 product=Razer Naga Trinity\n"
        "/dev/hidraw9 1532:f002 iface=0 serial=SIMf002-7 product=Razer Mouse 1532:f002\n"
        "/dev/hidraw10 1532:f003 iface=0 serial=SIMf003-8 product=Razer Mouse 1532:f003\n"
        "/dev/hidraw11 1532:f004 iface=0 serial=SIMf004-9 product=Razer Mouse 1532:f004\n"
        "/dev/hidraw12 0001:0002 iface=0 serial=SIM0002-10 product=HID Device 0001:0002\n"},
    SimCase{"a known model sits on its own interface",
        {"--mouse", "1532:0099", "--mouse", "1532:0099,iface=0"}, sh("$PROBE list"),
        "/dev/hidraw0 1532:0099 iface=3 serial=SIM0099-1 product=Razer Basilisk V3\n"
        "/dev/hidraw1 1532:0099 iface=0 serial=SIM0099-2 product=Razer Basilisk V3\n"},
    SimCase{"no devices", {}, sh("$PROBE list"), ""},
    SimCase{"a notification node next to the mouse, on the same USB device",
        {"--mouse", "1532:005a,notify", "--mouse", "1532:0099,notify"},
        sh("$PROBE list; cd -P /sys/class/hidraw/hidraw1/device/../.. && ls -d *:*; "
           "od -An -tx1 /sys/class/hidraw/hidraw1/device/report_descriptor | tr -d ' \\n'; echo"),
        "/dev/hidraw0 1532:005a iface=0 serial=SIM005a-1 product=Razer Lancehead (Wireless)\n"
        "/dev/hidraw1 1532:005a iface=1 serial=SIM005a-1 product=Razer Lancehead (Wireless)\n"
        "/dev/hidraw2 1532:0099 iface=3 serial=SIM0099-2 product=Razer Basilisk V3\n"
        "/dev/hidraw3 1532:0099 iface=4 serial=SIM0099-2 product=Razer Basilisk V3\n"
        "1-1:1.0\n1-1:1.1\n"
        "05010900a101850515002""6ff007508950f09008102c0\n"}),
    case_name);

// ---------------------------------------------------------------------------------------------
// Notifications: reports on the notification node at once, after an exchange or after a
// delay, one per read, in order; an unplug removes the nodes, and reads fail once the reports
// sent before it are read.

INSTANTIATE_TEST_SUITE_P(Notifications, Sim, testing::Values(
    SimCase{"at once and after the Nth exchange",
        {"--mouse", "1532:005a,notify=050903*2@2,notify=0531ff,notify=050c01@3"},
        sh("$PROBE xfer /dev/hidraw0 04:85:07:01 04:85:07:01 >/dev/null; $PROBE read /dev/hidraw1 3"),
        "read 3 0531ff\nread 3 050903\nread 3 050903\n"},
    SimCase{"unplugged after the Nth exchange: nodes gone, nothing more sent",
        {"--mouse", "1532:005a,unplug@1,notify=0509@1"},
        sh("$PROBE xfer /dev/hidraw0 04:85:07:01 >/dev/null; $PROBE list;"
           " ls /dev/hidraw0 /sys/class/hidraw/hidraw0 2>&1 | sed 's/.*: //'"),
        "No such file or directory\nNo such file or directory\n"},
    SimCase{"after a delay, the read waiting",
        {"--mouse", "1532:005a,notify=0509@100ms,unplug@300ms"},
        sh("$PROBE read /dev/hidraw1 2"), "read 2 0509\nread -1\n", 1}),
    case_name);

// ---------------------------------------------------------------------------------------------
// Protocol: reads answer from the state, writes change it for every later command and every
// copy of the mouse, other mice keep their own.

INSTANTIATE_TEST_SUITE_P(Protocol, Sim, testing::Values(
    SimCase{"defaults, stages trimmed to the model",
        {"--mouse", "1532:00a3", "--mouse", "1532:005b"},
        sh("$PROBE xfer /dev/hidraw0 04:85:07:01 04:86:26:01 00:85:01 07:83:02 07:80:02 07:84:02"
           " 07:81:01 0f:84:03:0104 00:81:02 00:82:16 && $PROBE xfer /dev/hidraw1 04:86:26:01"),
        "open ok\n" +
        ok("st=02 tx=ff seq=0000 size=07 cls=04 cmd=85 args=0103200320") +
        ok("st=02 tx=ff seq=0000 size=26 cls=04 cmd=86 args=0101030003200320000001064006400000020c800c80") +
        ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=85 args=01") +
        ok("st=02 tx=ff seq=0000 size=02 cls=07 cmd=83 args=012c") +
        ok("st=02 tx=ff seq=0000 size=02 cls=07 cmd=80 args=00d9") +
        ok("st=02 tx=ff seq=0000 size=02 cls=07 cmd=84 args=") +
        ok("st=02 tx=ff seq=0000 size=01 cls=07 cmd=81 args=26") +
        ok("st=02 tx=ff seq=0000 size=03 cls=0f cmd=84 args=0104ff") +
        ok("st=02 tx=ff seq=0000 size=02 cls=00 cmd=81 args=01") +
        ok("st=02 tx=ff seq=0000 size=16 cls=00 cmd=82 args=53494d303061332d31") +
        "open ok\n" +
        ok("st=02 tx=ff seq=0000 size=26 cls=04 cmd=86 args=0101010003200320")},
    SimCase{"initial settings from options",
        {"--mouse", "1532:00a3,dpi=1200x1000,stages=2:400/800x1600,poll=500,idle=600,level=255,"
                    "charging=2,threshold=0x3f,brightness=77,firmware=2.10,device-serial=PM123",
         "--mouse", "1532:00a3,dpi=450,poll=125,device-serial-hex=50ff0041"},
        sh("$PROBE xfer /dev/hidraw0 04:85:07:01 04:86:26:01 00:85:01 07:83:02 07:80:02 07:84:02"
           " 07:81:01 0f:84:03:0110 00:81:02 00:82:16 &&"
           " $PROBE xfer /dev/hidraw1 04:85:07:01 00:85:01 00:82:16"),
        "open ok\n" +
        ok("st=02 tx=ff seq=0000 size=07 cls=04 cmd=85 args=0104b003e8") +
        ok("st=02 tx=ff seq=0000 size=26 cls=04 cmd=86 args=010202000190019000000103200640") +
        ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=85 args=02") +
        ok("st=02 tx=ff seq=0000 size=02 cls=07 cmd=83 args=0258") +
        ok("st=02 tx=ff seq=0000 size=02 cls=07 cmd=80 args=00ff") +
        ok("st=02 tx=ff seq=0000 size=02 cls=07 cmd=84 args=0002") +
        ok("st=02 tx=ff seq=0000 size=01 cls=07 cmd=81 args=3f") +
        ok("st=02 tx=ff seq=0000 size=03 cls=0f cmd=84 args=01104d") +
        ok("st=02 tx=ff seq=0000 size=02 cls=00 cmd=81 args=020a") +
        ok("st=02 tx=ff seq=0000 size=16 cls=00 cmd=82 args=504d313233") +
        "open ok\n" +
        ok("st=02 tx=ff seq=0000 size=07 cls=04 cmd=85 args=0101c201c2") +
        ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=85 args=08") +
        ok("st=02 tx=ff seq=0000 size=16 cls=00 cmd=82 args=50ff0041")},
    SimCase{"writes echo and last across commands and copies",
        {"--mouse", "1532:00a3,copies=2", "--mouse", "1532:00a3"},
        sh("$PROBE xfer /dev/hidraw0 04:05:07:0100640190 04:06:26:010202000190019000000103200640"
           " 00:05:01:08 07:03:02:0384 07:01:01:0c 0f:04:03:010480 0f:02:09:0104010000010a0b0c"
           " 0f:03:0e:0000000002ff0000ff0000ff0000 &&"
           " $PROBE xfer /dev/hidraw1 04:85:07:01 04:86:26:01 00:85:01 07:83:02 07:81:01"
           " 0f:84:03:0104 0f:84:03:0101 && $PROBE xfer /dev/hidraw2 04:85:07:01"),
        "open ok\n" +
        ok("st=02 tx=ff seq=0000 size=07 cls=04 cmd=05 args=0100640190") +
        ok("st=02 tx=ff seq=0000 size=26 cls=04 cmd=06 args=010202000190019000000103200640") +
        ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=05 args=08") +
        ok("st=02 tx=ff seq=0000 size=02 cls=07 cmd=03 args=0384") +
        ok("st=02 tx=ff seq=0000 size=01 cls=07 cmd=01 args=0c") +
        ok("st=02 tx=ff seq=0000 size=03 cls=0f cmd=04 args=010480") +
        ok("st=02 tx=ff seq=0000 size=09 cls=0f cmd=02 args=0104010000010a0b0c") +
        ok("st=02 tx=ff seq=0000 size=0e cls=0f cmd=03 args=0000000002ff0000ff0000ff") +
        "open ok\n" +
        ok("st=02 tx=ff seq=0000 size=07 cls=04 cmd=85 args=0100640190") +
        ok("st=02 tx=ff seq=0000 size=26 cls=04 cmd=86 args=010202000190019000000103200640") +
        ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=85 args=08") +
        ok("st=02 tx=ff seq=0000 size=02 cls=07 cmd=83 args=0384") +
        ok("st=02 tx=ff seq=0000 size=01 cls=07 cmd=81 args=0c") +
        ok("st=02 tx=ff seq=0000 size=03 cls=0f cmd=84 args=010480") +
        ok("st=02 tx=ff seq=0000 size=03 cls=0f cmd=84 args=0101ff") +
        "open ok\n" +
        ok("st=02 tx=ff seq=0000 size=07 cls=04 cmd=85 args=0103200320")},
    // Class 0x03 LEDs keep state, colour, effect and brightness per LED id; the brightness is
    // the one class 0x0F reads too. The dock keeps a brightness of its own.
    SimCase{"class 0x03 lighting and the dock keep what was written",
        {"--mouse", "1532:0043,brightness=9"},
        sh("$PROBE xfer /dev/hidraw0 03:80:03:0104 03:81:05:0104 03:82:03:0104"
           " 03:00:03:010401 03:01:05:0104ff8000 03:02:03:010401 03:03:03:010420"
           " 03:80:03:0104 03:81:05:0104 03:82:03:0104 03:83:03:0104 0f:84:03:0104"
           " 03:83:03:0101 03:0a:01:04 03:0c:32:0000010203 03:0d:03:010504 07:82:01"
           " 07:02:01:33 07:82:01"),
        "open ok\n" +
        ok("st=02 tx=ff seq=0000 size=03 cls=03 cmd=80 args=0104") +
        ok("st=02 tx=ff seq=0000 size=05 cls=03 cmd=81 args=0104") +
        ok("st=02 tx=ff seq=0000 size=03 cls=03 cmd=82 args=0104") +
        ok("st=02 tx=ff seq=0000 size=03 cls=03 cmd=00 args=010401") +
        ok("st=02 tx=ff seq=0000 size=05 cls=03 cmd=01 args=0104ff80") +
        ok("st=02 tx=ff seq=0000 size=03 cls=03 cmd=02 args=010401") +
        ok("st=02 tx=ff seq=0000 size=03 cls=03 cmd=03 args=010420") +
        ok("st=02 tx=ff seq=0000 size=03 cls=03 cmd=80 args=010401") +
        ok("st=02 tx=ff seq=0000 size=05 cls=03 cmd=81 args=0104ff80") +
        ok("st=02 tx=ff seq=0000 size=03 cls=03 cmd=82 args=010401") +
        ok("st=02 tx=ff seq=0000 size=03 cls=03 cmd=83 args=010420") +
        ok("st=02 tx=ff seq=0000 size=03 cls=0f cmd=84 args=010420") +
        ok("st=02 tx=ff seq=0000 size=03 cls=03 cmd=83 args=010109") +
        ok("st=02 tx=ff seq=0000 size=01 cls=03 cmd=0a args=04") +
        ok("st=02 tx=ff seq=0000 size=32 cls=03 cmd=0c args=0000010203") +
        ok("st=02 tx=ff seq=0000 size=03 cls=03 cmd=0d args=010504") +
        ok("st=02 tx=ff seq=0000 size=01 cls=07 cmd=82 args=09") +
        ok("st=02 tx=ff seq=0000 size=01 cls=07 cmd=02 args=33") +
        ok("st=02 tx=ff seq=0000 size=01 cls=07 cmd=82 args=33")},
    // Both command sets read and write the one rate; a rate a set has no code for reads as 00.
    SimCase{"polling rate through both command sets",
        {"--mouse", "1532:00c1,poll=8000"},
        sh("$PROBE xfer /dev/hidraw0 00:c0:01 00:85:01 00:40:02:0004 00:40:02:0104 00:c0:01"
           " 00:40:02:0003 00:05:01:02 00:c0:01 00:85:01 00:05:01:04 00:85:01"),
        "open ok\n" +
        ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=c0 args=0001") +
        ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=85 args=") +
        ok("st=02 tx=ff seq=0000 size=02 cls=00 cmd=40 args=0004") +
        ok("st=02 tx=ff seq=0000 size=02 cls=00 cmd=40 args=0104") +
        ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=c0 args=0004") +
        ok("st=03 tx=ff seq=0000 size=02 cls=00 cmd=40 args=0003") +
        ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=05 args=02") +
        ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=c0 args=0010") +
        ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=85 args=02") +
        ok("st=03 tx=ff seq=0000 size=01 cls=00 cmd=05 args=04") +
        ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=85 args=02")},
    SimCase{"unknown command, read without write, non-mouse device",
        {"--mouse", "1532:00a3", "--hid", "046d:c077"},
        sh("$PROBE xfer /dev/hidraw0 get 99:01:02:abcd; $PROBE xfer /dev/hidraw1 04:85:07:01"),
        "open ok\n"
        "get 91 st=00 tx=00 seq=0000 size=00 cls=00 cmd=00 args=\n" +
        ok("st=05 tx=ff seq=0000 size=02 cls=99 cmd=01 args=abcd") +
        "open ok\n"
        "send -1 ioctl (SFEATURE): Input/output error\n",
        1}),
    case_name);

// ---------------------------------------------------------------------------------------------
// Faults: each option once; the selector limits it to one exchange or one command.

const std::string DPI_READ = "04:85:07:01";
// The answer of a mouse left at its defaults, as describe() prints it. The arguments are 01, then
// 0320 = 800 for X and 0320 = 800 for Y; compare the row with dpi=1200x1000, which reads 04b0 and
// 03e8. The data size is 7 but only five bytes appear, because trailing zeros are cut. The text
// starts after the byte count, so rows can also put it behind "get 90 ".
const std::string DPI_ANSWER = "st=02 tx=ff seq=0000 size=07 cls=04 cmd=85 args=0103200320";

// Three equal exchanges in one process. With a fault on the second, the first and third must still
// give the normal answer, which proves that the selector neither starts early nor lasts. hid_probe
// goes on after a failed exchange and exits with 1 if any failed, hence the status 1 in the rows
// with a refused write.
std::vector<std::string> three_dpi_reads() {
    return sh("$PROBE xfer /dev/hidraw0 " + DPI_READ + " " + DPI_READ + " " + DPI_READ);
}

// Selectors follow an '@': 2 is the second exchange, 1-2 a range, 04:85 a command class and id.
// Some expectations need decoding. A status of 00 with arguments "01" is the request itself handed
// back. In the raw row, 01 becomes the status, 02 the transaction id and 0304 the sequence; 05
// falls on the byte before the data size, which is not printed, and the checksum no longer fits.
// The answer time of 300000 must be longer than the gap between write and read, yet over within
// the 0.4 s sleep.
INSTANTIATE_TEST_SUITE_P(Faults, Sim, testing::Values(
    SimCase{"write-errno by name at the second exchange",
        {"--mouse", "1532:00a3,write-errno=ENODEV@2"}, three_dpi_reads(),
        "open ok\n" + ok(DPI_ANSWER) + "send -1 ioctl (SFEATURE): No such device\n" + ok(DPI_ANSWER),
        1},
    SimCase{"write-errno by number on every exchange",
        {"--mouse", "1532:00a3,write-errno=32"}, sh("$PROBE xfer /dev/hidraw0 " + DPI_READ),
        "open ok\nsend -1 ioctl (SFEATURE): Broken pipe\n", 1},
    SimCase{"read-errno for one command",
        {"--mouse", "1532:00a3,read-errno=EIO@04:85"},
        sh("$PROBE xfer /dev/hidraw0 00:85:01 " + DPI_READ),
        "open ok\n" + ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=85 args=01") +
        "send 91\nget -1 ioctl (GFEATURE): Input/output error\n",
        1},
    SimCase{"partial-write; the answer still follows",
        {"--mouse", "1532:00a3,partial-write=64@1"}, three_dpi_reads(),
        "open ok\nsend 64\nget 91 " + DPI_ANSWER + "\n" + ok(DPI_ANSWER) + ok(DPI_ANSWER)},
    SimCase{"answer-len 90 drops the report id byte, others cut the answer short",
        {"--mouse", "1532:00a3,answer-len=90@1,answer-len=64@2,answer-len=0@3"}, three_dpi_reads(),
        "open ok\n"
        "send 91\nget 90 " + DPI_ANSWER + "\n"
        "send 91\nget 64 raw=0002ff0000000704850103200320\n"
        "send 91\nget 0 raw=\n"},
    SimCase{"status for one command",
        {"--mouse", "1532:00a3,status=05@0f:84"},
        sh("$PROBE xfer /dev/hidraw0 0f:84:03:0104 " + DPI_READ),
        "open ok\n" + ok("st=05 tx=ff seq=0000 size=03 cls=0f cmd=84 args=0104ff") + ok(DPI_ANSWER)},
    SimCase{"class, command id and sequence of the answer",
        {"--mouse", "1532:00a3,class=05@1,cmd=01@2,seq=0102@3"}, three_dpi_reads(),
        "open ok\n" +
        ok("st=02 tx=ff seq=0000 size=07 cls=05 cmd=85 args=0103200320") +
        ok("st=02 tx=ff seq=0000 size=07 cls=04 cmd=01 args=0103200320") +
        ok("st=02 tx=ff seq=0102 size=07 cls=04 cmd=85 args=0103200320")},
    SimCase{"raw answer replaces every byte, answer replaces leading arguments",
        {"--mouse", "1532:00a3,raw=0102030405@1,answer=aabb@2"}, three_dpi_reads(),
        "open ok\n" +
        ok("st=01 tx=02 seq=0304 size=00 cls=00 cmd=00 args= bad-checksum") +
        ok("st=02 tx=ff seq=0000 size=07 cls=04 cmd=85 args=aabb200320") + ok(DPI_ANSWER)},
    SimCase{"several faults on one exchange",
        {"--mouse", "1532:00a3,status=03@2,answer-len=90@2"}, three_dpi_reads(),
        "open ok\n" + ok(DPI_ANSWER) +
        "send 91\nget 90 st=03 tx=ff seq=0000 size=07 cls=04 cmd=85 args=0103200320\n" +
        ok(DPI_ANSWER)},
    SimCase{"exchanges are counted across commands and copies",
        {"--mouse", "1532:00a3,copies=2,status=04@3"},
        sh("$PROBE xfer /dev/hidraw0 " + DPI_READ + " " + DPI_READ + " >/dev/null &&"
           " $PROBE xfer /dev/hidraw1 " + DPI_READ + " " + DPI_READ),
        "open ok\n" + ok("st=04 tx=ff seq=0000 size=07 cls=04 cmd=85 args=0103200320") +
        ok(DPI_ANSWER)},
    SimCase{"unready hands the request back over a range of exchanges",
        {"--mouse", "1532:00a3,unready@1-2"}, three_dpi_reads(),
        "open ok\n" + ok("st=00 tx=ff seq=0000 size=07 cls=04 cmd=85 args=01") +
        ok("st=00 tx=ff seq=0000 size=07 cls=04 cmd=85 args=01") + ok(DPI_ANSWER)},
    SimCase{"busy answers retry again with empty arguments, then the real answer",
        {"--mouse", "1532:00a3,busy=2"}, three_dpi_reads(),
        "open ok\n" + ok("st=01 tx=ff seq=0000 size=07 cls=04 cmd=85 args=") +
        ok("st=01 tx=ff seq=0000 size=07 cls=04 cmd=85 args=") + ok(DPI_ANSWER)},
    // As a real mouse's: the answer is still to come, and a read without a new request gets it.
    SimCase{"busy keeps the request pending",
        {"--mouse", "1532:00a3,busy=1@04:85"},
        sh("$PROBE xfer /dev/hidraw0 00:85:01 " + DPI_READ + " && $PROBE xfer /dev/hidraw0 get"),
        "open ok\n" + ok("st=02 tx=ff seq=0000 size=01 cls=00 cmd=85 args=01") +
        ok("st=01 tx=ff seq=0000 size=07 cls=04 cmd=85 args=") + "open ok\nget 91 " + DPI_ANSWER +
        "\n"},
    SimCase{"a stale answer carries the next sequence",
        {"--mouse", "1532:00a3,stale@2"}, three_dpi_reads(),
        "open ok\n" + ok(DPI_ANSWER) +
        ok("st=02 tx=ff seq=0001 size=07 cls=04 cmd=85 args=0103200320") + ok(DPI_ANSWER)},
    SimCase{"answer time: a read too early gets the request, a later one the answer",
        {"--mouse", "1532:00a3,answer-time=300000"},
        sh("$PROBE xfer /dev/hidraw0 " + DPI_READ + " && sleep 0.4 && $PROBE xfer /dev/hidraw0 get"),
        "open ok\n" + ok("st=00 tx=ff seq=0000 size=07 cls=04 cmd=85 args=01") +
        "open ok\nget 91 " + DPI_ANSWER + "\n"},
    SimCase{"answer time for one exchange only",
        {"--mouse", "1532:00a3,answer-time=300000@2"}, three_dpi_reads(),
        "open ok\n" + ok(DPI_ANSWER) + ok("st=00 tx=ff seq=0000 size=07 cls=04 cmd=85 args=01") +
        ok(DPI_ANSWER)},
    SimCase{"field time of a 31 ms model",
        {"--mouse", "1532:00c0,field-time"},
        sh("$PROBE xfer /dev/hidraw0 " + DPI_READ + " && sleep 0.05 && $PROBE xfer /dev/hidraw0 get"),
        "open ok\n" + ok("st=00 tx=ff seq=0000 size=07 cls=04 cmd=85 args=01") +
        "open ok\nget 91 " + DPI_ANSWER + "\n"},
    SimCase{"an explicit fault wins over chaos",
        {"--mouse", "1532:00a3,chaos=7,write-errno=EIO"}, three_dpi_reads(),
        "open ok\n"
        "send -1 ioctl (SFEATURE): Input/output error\n"
        "send -1 ioctl (SFEATURE): Input/output error\n"
        "send -1 ioctl (SFEATURE): Input/output error\n",
        1, "", frame(0xff, 0x04, 0x85, 0x07, "01") + frame(0xff, 0x04, 0x85, 0x07, "01") +
        frame(0xff, 0x04, 0x85, 0x07, "01")},
    SimCase{"deny-open spares the other mice",
        {"--mouse", "1532:00a3,deny-open", "--mouse", "1532:00a3"},
        sh("$PROBE list; $PROBE xfer /dev/hidraw0; $PROBE xfer /dev/hidraw1 " + DPI_READ),
        "/dev/hidraw0 1532:00a3 iface=0 serial=SIM00a3-1 product=Razer Cobra\n"
        "/dev/hidraw1 1532:00a3 iface=0 serial=SIM00a3-2 product=Razer Cobra\n"
        "open failed: Failed to open a device with path '/dev/hidraw0': Permission denied\n"
        "open ok\n" + ok(DPI_ANSWER)}),
    case_name);

// ---------------------------------------------------------------------------------------------
// The report log holds every feature report a mouse received, also one whose write then
// failed; none of another HID device's; and exists even when nothing was written.

INSTANTIATE_TEST_SUITE_P(ReportLog, Sim, testing::Values(
    SimCase{"writes to every mouse, in order",
        {"--mouse", "1532:00a3,write-errno=EIO@2", "--mouse", "1532:00a4", "--hid", "046d:c077"},
        sh("$PROBE xfer /dev/hidraw0 " + DPI_READ + " 00:85:01 >/dev/null;"
           " $PROBE xfer /dev/hidraw1 07:03:02:0384 >/dev/null;"
           " $PROBE xfer /dev/hidraw2 " + DPI_READ + " >/dev/null; true"),
        "", 0, "",
        frame(0xff, 0x04, 0x85, 0x07, "01") + frame(0xff, 0x00, 0x85, 0x01) +
        frame(0xff, 0x07, 0x03, 0x02, "03 84")},
    SimCase{"created when nothing is written", {"--mouse", "1532:00a3"}, sh("true"), "", 0, "",
        ""}),
    case_name);

// ---------------------------------------------------------------------------------------------
// The command: its environment, exit status and the sim's own errors.

INSTANTIATE_TEST_SUITE_P(Command, Sim, testing::Values(
    SimCase{"environment passed through, preload and sanitizer option added", {},
        sh("echo \"$FOO\"; echo \"$ASAN_OPTIONS\"; echo \"$LD_PRELOAD\"; test -d \"$UMOCKDEV_DIR\""),
        "bar baz\ndetect_leaks=1:verify_asan_link_order=0\nlibumockdev-preload.so.0\n", 0, "", {},
        {"FOO=bar baz", "ASAN_OPTIONS=detect_leaks=1"}},
    SimCase{"exit status", {}, sh("echo out; echo err >&2; exit 7"), "out\n", 7, "err\n"},
    SimCase{"killed by a signal", {}, sh("kill -TERM $$"), "", 128 + 15},
    SimCase{"command not found", {}, {"orlix-sim-no-such-command"}, "", 127,
        "orlix-sim: cannot run 'orlix-sim-no-such-command': Failed to execute child process "
        "\u201corlix-sim-no-such-command\u201d (No such file or directory)\n"},
    SimCase{"bad vendor and product ids", {"--mouse", "1532"}, sh("true"), "", 125,
        "orlix-sim: --mouse 1532: bad VID:PID '1532'\n", std::nullopt},
    SimCase{"bad fault selector", {"--mouse", "1532:00a3,status=05@0"}, sh("true"), "", 125,
        "orlix-sim: --mouse 1532:00a3,status=05@0: exchange numbers start at 1\n", std::nullopt},
    SimCase{"empty exchange range", {"--mouse", "1532:00a3,status=05@3-2"}, sh("true"), "", 125,
        "orlix-sim: --mouse 1532:00a3,status=05@3-2: empty exchange range '3-2'\n", std::nullopt},
    SimCase{"unready takes no value", {"--mouse", "1532:00a3,unready=1"}, sh("true"), "", 125,
        "orlix-sim: --mouse 1532:00a3,unready=1: takes no value, only a selector\n", std::nullopt},
    SimCase{"busy needs a count", {"--mouse", "1532:00a3,busy"}, sh("true"), "", 125,
        "orlix-sim: --mouse 1532:00a3,busy: missing value of mouse option 'busy'\n", std::nullopt},
    SimCase{"field time of an unknown model", {"--mouse", "1532:f001,field-time"}, sh("true"), "",
        125, "orlix-sim: --mouse 1532:f001,field-time: field-time needs a catalogued model\n",
        std::nullopt},
    SimCase{"notification node with copies", {"--mouse", "1532:00a3,copies=2,notify"}, sh("true"),
        "", 125, "orlix-sim: --mouse 1532:00a3,copies=2,notify: a mouse with a notification node has one copy\n"},
    SimCase{"notification node on the mouse's interface", {"--mouse", "1532:00a3,notify-iface=0"},
        sh("true"), "", 125,
        "orlix-sim: --mouse 1532:00a3,notify-iface=0: the notification node needs an interface of its own\n"},
    SimCase{"unplug at no time", {"--mouse", "1532:00a3,unplug@0ms"}, sh("true"), "", 125,
        "orlix-sim: --mouse 1532:00a3,unplug@0ms: bad unplug time\n"},
    SimCase{"empty notification", {"--mouse", "1532:00a3,notify=@1"}, sh("true"), "", 125,
        "orlix-sim: --mouse 1532:00a3,notify=@1: a notification has at least one byte\n"},
    SimCase{"unknown mouse option", {"--mouse", "1532:00a3,dpi=800,bogus"}, sh("true"), "", 125,
        "orlix-sim: --mouse 1532:00a3,dpi=800,bogus: unknown mouse option 'bogus'\n", std::nullopt},
    SimCase{"bad polling rate", {"--mouse", "1532:00a3,poll=300"}, sh("true"), "", 125,
        "orlix-sim: --mouse 1532:00a3,poll=300: bad polling rate '300' (125, 250, 500, 1000, 2000, "
        "4000 or 8000)\n", std::nullopt},
    SimCase{"bad scroll mode", {"--mouse", "1532:0099,scroll-mode=free"}, sh("true"), "", 125,
        "orlix-sim: --mouse 1532:0099,scroll-mode=free: bad scroll mode 'free'\n", std::nullopt},
    SimCase{"smart reel without its value", {"--mouse", "1532:0099,smart-reel"}, sh("true"), "",
        125, "orlix-sim: --mouse 1532:0099,smart-reel: missing value of mouse option 'smart-reel'\n",
        std::nullopt},
    SimCase{"bad chaos seed", {"--mouse", "1532:00a3,chaos=-1"}, sh("true"), "", 125,
        "orlix-sim: --mouse 1532:00a3,chaos=-1: bad chaos seed '-1'\n", std::nullopt},
    SimCase{"unknown option", {"--mice", "1532:00a3"}, sh("true"), "", 125,
        "orlix-sim: unknown option '--mice' (see --help)\n", std::nullopt}),
    case_name);

// ---------------------------------------------------------------------------------------------
// Chaos: a seed decides every answer, so a run repeats exactly; another seed gives another run.

/// Writes and reads in two processes, so that refused writes show in what is read back later.
std::vector<std::string> chaos_session() {
    // Every request brings its own leading space, so the list can be joined straight to the device
    // path.
    std::string requests;
    // Twenty rounds of six requests make 120 exchanges per process and 240 per run, enough for two
    // different seeds to part ways in the output.
    for (int i = 0; i < 20; ++i) {
        // The first request sets the DPI to 0064 = 100 by 0190 = 400, and the next reads it back.
        // A write that chaos refused thus shows in later answers as the old value, not only in its
        // own line.
        requests += " 04:05:07:0100640190 04:85:07:01 04:86:26:01 00:85:01 00:82:16 07:83:02";
    }
    // Joined with ";" and not "&&": the first process exits with 1 as soon as one exchange fails,
    // which chaos makes likely, and the second must run all the same. The mouse keeps its state
    // between the two, as both run under one orlix-sim.
    return sh("$PROBE xfer /dev/hidraw0" + requests + "; $PROBE xfer /dev/hidraw0" + requests);
}

// One row of the repeatability table: two mice that are put through the same session, one after
// the other.
struct ChaosPair {
    std::string name;
    std::string first;   ///< --mouse value of the first run
    std::string second;  ///< --mouse value of the second run
    // When false, only the output has to differ; the test says nothing then about the status or
    // the log.
    bool same;           ///< the two runs give the same output and report log
};

// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ChaosPair.
void PrintTo(const ChaosPair& c, std::ostream* os) { *os << c.name; }

// A fixture of its own because the parameter type belongs to the fixture; Sim can only take
// SimCase rows.
class SimChaosPair : public testing::TestWithParam<ChaosPair> {};

// Runs the session for both mice and compares the runs with each other, not with a stored text, so
// the test holds whatever a given seed happens to produce.
TEST_P(SimChaosPair, Repeatability) {
    const ChaosPair& c = GetParam();
    // The name and the empty expected output only fill the row; run_sim checks neither.
    const SimRun first = run_sim({"first", {"--mouse", c.first}, chaos_session(), ""});
    const SimRun second = run_sim({"second", {"--mouse", c.second}, chaos_session(), ""});
    // hid_probe reports failed exchanges on standard output, so text here means that a run went
    // wrong in another way, such as a rejected --mouse value. Without these two checks, a pair of
    // runs that both failed at the start would have the same empty output and pass as repeatable.
    ASSERT_EQ(first.completed.err, "");
    ASSERT_EQ(second.completed.err, "");
    if (c.same) {
        EXPECT_EQ(first.completed.out, second.completed.out);
        EXPECT_EQ(first.completed.status, second.completed.status);
        // The log is compared as well, since it shows what reached the mouse, while the output
        // shows only what the probe was told.
        EXPECT_EQ(first.reports, second.reports);
    } else {
        // Status and log are left out because they may well agree: both sessions send the same
        // requests, and each can end with status 1.
        EXPECT_NE(first.completed.out, second.completed.out);
    }
}

// 18446744073709551615 is 2^64 - 1, the top of an unsigned 64-bit seed; a parser with a smaller or
// signed range would refuse it. Seed 0 is a seed like the others and does not mean "no chaos", so
// its run has to differ from that of a mouse without the option.
INSTANTIATE_TEST_SUITE_P(Chaos, SimChaosPair, testing::Values(
    ChaosPair{"same seed twice", "1532:007c,chaos=42", "1532:007c,chaos=42", true},
    ChaosPair{"largest seed twice", "1532:007c,chaos=18446744073709551615",
              "1532:007c,chaos=18446744073709551615", true},
    ChaosPair{"neighbouring seeds", "1532:007c,chaos=1", "1532:007c,chaos=2", false},
    ChaosPair{"seed zero and a healthy mouse", "1532:007c,chaos=0", "1532:007c", false}),
    [](const testing::TestParamInfo<ChaosPair>& info) {
        // The same replacement as in case_name, which cannot be used here because it takes the
        // parameter info of a SimCase.
        std::string s;
        for (char ch : info.param.name) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return s;
    });

/// Each kind of misbehaviour that chaos promises shows up among a few hundred DPI reads; each
/// row is a line hid_probe prints for it.
struct ChaosKind {
    std::string name;
    // Has to cover the line from start to end, without the newline, so a pattern that cares only
    // about one field needs ".*" around it. Parentheses that hid_probe prints must be escaped.
    std::string line;  ///< ECMAScript regular expression for one whole output line
};

void PrintTo(const ChaosKind& c, std::ostream* os) { *os << c.name; }

// Runs the long session on first use and keeps its output, so the rows of the table share one run
// within a test process. The reference stays valid until the program ends because the string is
// static.
const std::string& chaotic_dpi_reads() {
    static const std::string out = [] {
        std::string requests;
        // The probe carries on after a failed exchange, so all 500 reads are tried. The seed is
        // fixed, which makes the output the same each time: whether a kind shows up is not a
        // matter of luck from run to run, but changing the seed or the count can make a rare kind
        // vanish.
        for (int i = 0; i < 500; ++i) requests += " " + DPI_READ;
        return run_sim({"kinds", {"--mouse", "1532:00a3,chaos=1"},
                        sh("$PROBE xfer /dev/hidraw0" + requests), ""})
            .completed.out;
    }();
    return out;
}

// Another fixture without state; the shared output lives in chaotic_dpi_reads, not here.
class SimChaosKind : public testing::TestWithParam<ChaosKind> {};

// Looks for at least one line that fits the row's pattern. If the run had produced nothing, every
// row would fail, so a broken start cannot pass unnoticed.
TEST_P(SimChaosKind, ShowsUp) {
    const std::regex line(GetParam().line);
    std::istringstream out(chaotic_dpi_reads());
    bool seen = false;
    // "seen" is tested before the next line is fetched, so the loop ends at the first hit.
    // regex_match, unlike regex_search, demands that the whole line fits; otherwise "send 9" would
    // also be found inside "send 91".
    for (std::string l; !seen && std::getline(out, l);) seen = std::regex_match(l, line);
    // Prints the pattern, as the test's name alone does not tell which line was missing.
    EXPECT_TRUE(seen) << GetParam().line;
}

// The number ranges follow from the 91 bytes of a full frame: a partial write is 0 to 90, a cut
// answer 0 to 89, a long one 92 or more. 90 has its own row because hid_probe still decodes that
// length instead of printing "raw=". The arguments take 80 bytes, 0x50, so a data size past them
// starts at 0x51. "(?!04)" means "not followed by 04"; the "$" in the argument row limits the
// exclusion to the exact normal value, so longer arguments that begin alike still count.
INSTANTIATE_TEST_SUITE_P(Chaos, SimChaosKind, testing::Values(
    ChaosKind{"healthy answer", "get 91 " + DPI_ANSWER},
    ChaosKind{"write refused", R"(send -1 ioctl \(SFEATURE\): .*)"},
    ChaosKind{"write taken in part", R"(send ([0-9]|[1-8][0-9]|90))"},
    ChaosKind{"read refused", R"(get -1 ioctl \(GFEATURE\): .*)"},
    ChaosKind{"answer without its id byte", "get 90 st=.*"},
    ChaosKind{"answer cut short", "get ([0-9]|[1-8][0-9]) raw=.*"},
    ChaosKind{"answer too long", "get (9[2-9]|[1-9][0-9]{2,}) raw=.*"},
    ChaosKind{"failure or unknown status", "get 91 st=(0[3-9a-f]|[1-9a-f][0-9a-f]) .*"},
    ChaosKind{"success status other than 02", "get 91 st=0[01] .*"},
    ChaosKind{"other class", "get 91 .* cls=(?!04).*"},
    ChaosKind{"other command", "get 91 .* cmd=(?!85).*"},
    ChaosKind{"other sequence", "get 91 .* seq=(?!0000).*"},
    ChaosKind{"other transaction id", "get 91 .* tx=(?!ff).*"},
    ChaosKind{"data size past the arguments", "get 91 .* size=(5[1-9a-f]|[6-9a-f][0-9a-f]) .*"},
    ChaosKind{"other argument bytes", "get 91 st=02 tx=ff seq=0000 size=07 cls=04 cmd=85 args=(?!0103200320$).*"},
    ChaosKind{"bad checksum", ".* bad-checksum"}),
    [](const testing::TestParamInfo<ChaosKind>& info) {
        // Again the replacement of case_name, for this table's parameter type. "success status
        // other than 02" becomes "success_status_other_than_02".
        std::string s;
        for (char ch : info.param.name) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return s;
    });

// The script prints the directory of the simulated devices while it exists, and the test looks for
// it once orlix-sim has ended. That it is there during the run is checked by the environment row
// of the Command table.
TEST(SimCleanup, TestbedTreeIsRemoved) {
    SimRun r = run_sim({"tree", {"--mouse", "1532:00a3"}, sh("echo \"$UMOCKDEV_DIR\""), ""});
    // Stops here with the error text if the run failed, since the output would then name no
    // directory worth checking.
    ASSERT_EQ(r.completed.status, 0) << r.completed.err;
    // Cuts off the newline that echo adds, which would otherwise become part of the path. Without
    // a newline, find gives npos and the whole output is taken.
    std::string dir = r.completed.out.substr(0, r.completed.out.find('\n'));
    // With the variable unset, echo prints an empty line and the path is empty. An empty path does
    // not exist either, so the last check would pass without having tested anything.
    ASSERT_FALSE(dir.empty());
    EXPECT_FALSE(std::filesystem::exists(dir)) << dir;
}

}  // namespace
