// apply --watch through the real binary against a virtual mouse with a notification node:
// what makes it apply again, what it ignores, when it stays at all, how it ends, that it holds
// no lock while it waits, and the low-battery notification on a session bus of the test's own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli_case.hpp"
#include "process.hpp"

using orlix::test::CliCase;
using orlix::test::frame;

namespace {

// Lancehead (Wireless): battery group and everything under transaction id 0x3f.
const std::string MOUSE = "1532:005a";
// The payload holds the resolution twice as big-endian 16-bit values, 0x0640 being 1600. Each run
// that gets as far as applying the profile must log this frame once per successful write, so the
// number of copies expected in a case counts its applies independently of the printed text.
const std::string DPI_1600 = frame(0x3f, 0x04, 0x05, 0x07, "01 0640 0640 0000");
const std::string READ_THRESHOLD = frame(0x3f, 0x07, 0x81, 0x01);
const std::string APPLIED = "Razer Lancehead (Wireless) on /dev/hidraw0\n  dpi: 1600\n";
// The watched node is hidraw1 while the settings go to hidraw0, the node named on the command
// line, so the watcher has to find the second node of the same mouse by itself.
const std::string WATCHING = "Watching /dev/hidraw1 for notifications\n";

/// A notification report: `hex` padded with zero bytes to `bytes` (16 over USB).
std::string note(const std::string& hex, std::size_t bytes = 16) {
    // Two digits make one byte: for "050903" and 16 bytes this adds 32 - 6 = 26 zeros. `hex` must
    // not have more than 2 * `bytes` digits, because the subtraction is unsigned and would wrap to
    // a huge count.
    return hex + std::string(2 * bytes - hex.size(), '0');
}
const std::string ONLINE = note("050903");
const std::string OFFLINE = note("050902");

/// The mouse with its notification node and these events, e.g. "notify=...@1", "unplug@2".
std::string mouse(const std::vector<std::string>& events) {
    // With no events this still yields "1532:005a,notify", a mouse that has the notification node
    // but stays silent. MOUSE alone is the one without that node.
    std::string m = MOUSE + ",notify";
    for (const auto& e : events) m += "," + e;
    return m;
}

const std::string WATCHED = "[[mouse]]\nids = [\"1532:005a\"]\nwatch = true\ndpi = 1600\n";

// The profile defaults to WATCHED, so a case gives a second initializer only when it needs a
// different entry.
struct WatchCase {
    CliCase run;
    std::string profile = WATCHED;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of a dump
// of the struct's bytes.
void PrintTo(const WatchCase& c, std::ostream* os) {
    *os << c.run.name;
}

// Takes the case by value because the temporary directory is known only at run time and has to be
// worked into the arguments, environment and expected error before check_case sees them.
void check_watch_case(WatchCase c) {
    const std::string dir = orlix::test::temp_dir("watch");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // profile before the binary reads it.
    std::ofstream(dir + "/p.toml") << c.profile;
    c.run.args.insert(c.run.args.begin(), {"--profile", dir + "/p.toml"});
    // Shell scripts such as the one from beside_watcher write their files under $D.
    c.run.env.push_back("D=" + dir);
    // Expected errors write {P} where the message names the profile. Each pass replaces one
    // occurrence and searches again, until none is left; 3 is the length of "{P}".
    for (std::size_t at; (at = c.run.err.find("{P}")) != std::string::npos;) {
        c.run.err.replace(at, 3, dir + "/p.toml");
    }
    orlix::test::check_case(c.run);
}

const std::vector<std::string> WATCH = {"apply", "--node", "hidraw0", "--watch"};

class WatchCases : public ::testing::TestWithParam<WatchCase> {};
TEST_P(WatchCases, Run) {
    check_watch_case(GetParam());
}

// The number after @ lines up with the commands the mouse has taken by then: "unplug@2" goes with
// two DPI writes, "unplug@1" with one, and "status=03@1" makes the first write fail. When adding a
// case, keep the unplug number equal to the frames expected in .reports, or the watcher loses the
// mouse too early or keeps waiting. The cases that exit at once need no unplug, since nothing is
// left waiting there.
INSTANTIATE_TEST_SUITE_P(
    Watch, WatchCases,
    ::testing::Values(
        WatchCase{
            {.name = "applies again on online, not on offline; ends on unplug",
             .args = WATCH,
             .out = APPLIED + WATCHING + APPLIED,
             .mice = {mouse({"notify=" + OFFLINE + "@1", "notify=" + ONLINE + "@1", "unplug@2"})},
             .reports = DPI_1600 + DPI_1600}},
        WatchCase{{.name = "older receiver: connection without parameters",
                   .args = WATCH,
                   .out = APPLIED + WATCHING + APPLIED,
                   .mice = {mouse({"notify=" + note("0509") + "@1", "unplug@2"})},
                   .reports = DPI_1600 + DPI_1600}},
        WatchCase{{.name = "arrival on the second stream",
                   .args = WATCH,
                   .out = APPLIED + WATCHING + APPLIED,
                   .mice = {mouse({"notify=" + note("093503010000") + "@1", "unplug@2"})},
                   .reports = DPI_1600 + DPI_1600}},
        WatchCase{{.name = "Bluetooth layout: report id repeated",
                   .args = WATCH,
                   .out = APPLIED + WATCHING + APPLIED,
                   .mice = {mouse({"notify=" + note("05050903", 17) + "@1", "unplug@2"})},
                   .reports = DPI_1600 + DPI_1600}},
        // Reports sent before the unplug are still read, in order: none of these applies.
        WatchCase{
            {.name = "short, malformed and other reports ignored",
             .args = WATCH,
             .out = APPLIED + WATCHING,
             .mice = {mouse({"notify=050903@1", "notify=" + note("050903", 15) + "@1",
                             "notify=" + note("040903") + "@1", "notify=" + note("053503") + "@1",
                             "notify=" + note("050907") + "@1",
                             "notify=" + note("0502032003200000") + "@1",
                             "notify=" + note("0510") + "@1", "notify=05@1", "unplug@1"})},
             .reports = DPI_1600}},
        WatchCase{{.name = "an online report before the unplug still applies, which fails",
                   .args = WATCH,
                   .out = APPLIED + WATCHING +
                          "Razer Lancehead (Wireless) on /dev/hidraw0\n"
                          "  open: failed: Razer device disconnected\n",
                   .err = "Error: 1 of 1 settings could not be applied\n\nCaused by:\n    Razer "
                          "Lancehead (Wireless) on /dev/hidraw0: Razer device disconnected\n",
                   .mice = {mouse({"notify=" + ONLINE + "@1", "unplug@1"})},
                   .reports = DPI_1600}},
        WatchCase{{.name = "an entry without watch = true: exits at once",
                   .args = WATCH,
                   .out = APPLIED,
                   .mice = {mouse({"notify=" + ONLINE})},
                   .reports = DPI_1600},
                  "[[mouse]]\nids = [\"1532:005a\"]\ndpi = 1600\n"},
        WatchCase{{.name = "watch = false: exits at once",
                   .args = WATCH,
                   .out = APPLIED,
                   .mice = {mouse({"notify=" + ONLINE})},
                   .reports = DPI_1600},
                  "[[mouse]]\nids = [\"1532:005a\"]\nwatch = false\ndpi = 1600\n"},
        WatchCase{{.name = "no notification collection: exits at once",
                   .args = WATCH,
                   .out = APPLIED,
                   .mice = {MOUSE},
                   .reports = DPI_1600}},
        WatchCase{{.name = "the first apply fails: watches all the same",
                   .args = WATCH,
                   .out = "Razer Lancehead (Wireless) on /dev/hidraw0\n"
                          "  dpi: failed: device reported the command failed\n" +
                          WATCHING + APPLIED,
                   .err = "Error: 1 of 1 settings could not be applied\n",
                   .mice = {mouse({"status=03@1", "notify=" + ONLINE + "@1", "unplug@2"})},
                   .reports = DPI_1600 + DPI_1600}},
        WatchCase{{.name = "watch takes true or false",
                   .args = WATCH,
                   .err = "Error: {P}:3: watch must be true or false\n",
                   .status = 1,
                   .mice = {mouse({})},
                   .reports = ""},
                  "[[mouse]]\nids = [\"1532:005a\"]\nwatch = \"yes\"\n"},
        WatchCase{{.name = "--watch needs --node",
                   .args = {"apply", "--watch"},
                   .err = "Error: --watch follows one mouse: name its node with --node\n",
                   .status = 1,
                   .mice = {mouse({})},
                   .reports = ""}}),
    [](const auto& info) { return orlix::test::case_name(info.param.run); });

/// Waits (bounded) until the watcher in the background says it is watching, then runs `then`.
std::string beside_watcher(const std::string& then) {
    // "$0" is the program and "$@" its arguments. The loop gives up after 600 rounds of 0.1 s,
    // about a minute; grep's -s keeps it quiet while the output file does not exist yet. The
    // watcher's output is shown only after `wait`, so it never mixes with what `then` prints.
    return "\"$0\" \"$@\" >\"$D/out\" & pid=$!\n"
           "i=0; until grep -qs Watching \"$D/out\" || [ $i -ge 600 ]; do sleep 0.1; i=$((i+1)); "
           "done\n" +
           then + "\nwait $pid; echo \"watcher: $?\"; cat \"$D/out\"\n";
}

class WatchStops : public ::testing::TestWithParam<const char*> {};

// Another command runs beside a waiting watcher at once (a held lock would make it wait 5 s
// and fail), and the signal ends the watcher with status 0.
TEST_P(WatchStops, OnSignal) {
    const std::string signal = GetParam();
    // The signal is sent only once `dpi` has succeeded. Its 1600x1600 is the value the watcher
    // applied, read back through the 0x85 command, which is why the log holds one write followed
    // by one read.
    check_watch_case({{.name = "stops",
                       .args = WATCH,
                       .out = "1600x1600\nwatcher: 0\n" + APPLIED + WATCHING,
                       .mice = {mouse({})},
                       .reports = DPI_1600 + frame(0x3f, 0x04, 0x85, 0x07, "01"),
                       .shell = beside_watcher("\"$0\" dpi && kill -" + signal + " $pid")}});
}

// A shell without job control starts background commands with SIGINT ignored, so the INT case
// passes only if the watcher installs its own handling of that signal.
INSTANTIATE_TEST_SUITE_P(Watch, WatchStops, ::testing::Values("TERM", "INT"));

// ---- low battery --------------------------------------------------------------------------

/// A notification service that writes one line per notification it gets.
const char* RECEIVER = R"(
import sys, dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
log = sys.argv[1]
class Service(dbus.service.Object):
    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i",
                         out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        with open(log, "a") as f:
            f.write("%s|%s|%s|%s\n" % (app, icon, summary, body))
        return 1
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.Notifications", bus)
Service(bus, "/org/freedesktop/Notifications")
open(log + ".ready", "w").close()
GLib.MainLoop().run()
)";

// Builds a whole event, not just a report: the level becomes two hex digits after 0531, so 0x20
// gives "053120" plus padding. Levels run to 255, hence 0x20 is 32 / 255, shown as 13 %.
std::string battery(std::uint8_t level) {
    static const char* digits = "0123456789abcdef";
    return "notify=" + note(std::string("0531") + digits[level >> 4] + digits[level & 15]) + "@1";
}
const std::string POWER_ON = "notify=" + note("050c01") + "@1";
const std::string POWER_OFF = "notify=" + note("050c00") + "@1";

// What one run leaves behind: the watcher's status and output, the lines the receiver logged, and
// the frames the mouse was sent.
struct BusRun {
    orlix::test::Completed completed;
    std::string notifications;
    std::string reports;
};

/// Runs the watcher under orlix-sim inside a session bus of its own with the receiver on it.
BusRun run_on_bus(const std::vector<std::string>& events, bool receiver = true) {
    const std::string dir = orlix::test::temp_dir("watch-bus");
    std::ofstream(dir + "/p.toml") << WATCHED;
    std::ofstream(dir + "/receiver.py") << RECEIVER;
    // The receiver creates notes.ready only after it owns the bus name and has exported its
    // object, so waiting for that file keeps the first notification from arriving too early. The
    // status is saved in `s` before the receiver is killed, because `kill` and `wait` overwrite
    // $?.
    const std::string script =
        std::string(receiver ? "/usr/bin/python3 \"$D/receiver.py\" \"$D/notes\" & r=$!\n"
                               "i=0; until [ -e \"$D/notes.ready\" ] || [ $i -ge 600 ]; do "
                               "sleep 0.1; i=$((i+1)); done\n"
                             : "") +
        "\"$@\" 2>\"$D/err\"; s=$?\n" + (receiver ? "kill $r; wait $r 2>/dev/null\n" : "") +
        "exit $s\n";
    orlix::test::Invocation inv;
    // Two shells are nested. The outer one turns its arguments into the command dbus-run-session
    // starts; the inner one runs `script`, whose "$@" is everything from the simulator on. Each
    // "sh" after a -c script only fills $0.
    inv.argv = {"/bin/sh",
                "-c",
                "exec dbus-run-session -- \"$@\"",
                "sh",
                "sh",
                "-c",
                script,
                "sh",
                orlix::test::orlix_sim_bin(),
                "--mouse",
                mouse(events),
                "--report-log",
                dir + "/reports",
                "--",
                orlix::test::orlix_bin(),
                "--profile",
                dir + "/p.toml"};
    inv.argv.insert(inv.argv.end(), WATCH.begin(), WATCH.end());
    inv.env = orlix::test::base_environment();
    inv.env.push_back("D=" + dir);
    BusRun r{orlix::test::run(inv), {}, {}};
    std::stringstream notes, reports, err;
    // A file that is missing or empty leaves its string empty. That is the normal case for notes,
    // which the receiver creates on its first notification. Separate streams keep the failure
    // state this sets from affecting the other files.
    err << std::ifstream(dir + "/err").rdbuf();
    r.completed.err = err.str();  // the bus's own complaints aside
    notes << std::ifstream(dir + "/notes").rdbuf();
    reports << std::ifstream(dir + "/reports").rdbuf();
    r.notifications = notes.str();
    r.reports = reports.str();
    return r;
}

// Probes the same /usr/bin/python3 that later runs the receiver, so modules installed for another
// interpreter do not count.
bool have_session_bus_tools() {
    return std::system(
               "command -v dbus-run-session >/dev/null && "
               "/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null") == 0;
}

// The threshold is 20 % (0x33). 25 %: above it. 13 %: told. 10 %: already told. Power on,
// 13 %: charging. 30 % while powered: above again, so the next discharge counts. Power off,
// 13 %: told again. The threshold is read only while a report can change anything.
TEST(WatchBattery, OncePerDischargeNoneWhileChargingNoneAbove) {
    if (!have_session_bus_tools())
        GTEST_SKIP() << "needs dbus-run-session, python3-dbus, python3-gi";
    // Every battery and power report is queued at @1, right after the first apply, and is handled
    // in the order listed. The unplug waits for six commands: one DPI write and five threshold
    // reads.
    const auto r =
        run_on_bus({"threshold=0x33", battery(0x40), battery(0x20), battery(0x1a), POWER_ON,
                    battery(0x20), battery(0x4d), POWER_OFF, battery(0x20), "unplug@6"});
    EXPECT_EQ(r.completed.status, 0) << r.completed.err;
    EXPECT_EQ(r.completed.err, "");
    // The receiver writes app|icon|summary|body, so the bar at the end of each line means an empty
    // body.
    EXPECT_EQ(r.notifications,
              "orlix|battery-caution|Razer Lancehead: battery at 13 %|\n"
              "orlix|battery-caution|Razer Lancehead: battery at 13 %|\n");
    EXPECT_EQ(r.completed.out, APPLIED + WATCHING +
                                   "Razer Lancehead: battery at 13 %: told the desktop\n"
                                   "Razer Lancehead: battery at 13 %: told the desktop\n");
    // Six battery levels are sent but five reads are expected, so one of them must be handled
    // without asking the mouse.
    std::string reads;
    for (int i = 0; i < 5; ++i) reads += READ_THRESHOLD;
    EXPECT_EQ(r.reports, DPI_1600 + reads);
}

// Without a notification service the warning is one line on standard error, and watching
// goes on: the online report after it still applies.
TEST(WatchBattery, WithoutAServiceOneLineAndOn) {
    if (!have_session_bus_tools())
        GTEST_SKIP() << "needs dbus-run-session, python3-dbus, python3-gi";
    // The unplug comes after three commands: the first DPI write, one threshold read for the 13 %
    // report, and the DPI write caused by the online report.
    const auto r =
        run_on_bus({"threshold=0x33", battery(0x20), "notify=" + ONLINE + "@1", "unplug@3"}, false);
    EXPECT_EQ(r.completed.status, 0) << r.completed.err;
    EXPECT_EQ(r.completed.out, APPLIED + WATCHING + APPLIED);
    // rfind with position 0 tests for a prefix. The reason after "not shown: " is left open, and
    // the newline count below makes sure it stays on a single line.
    EXPECT_EQ(r.completed.err.rfind("Razer Lancehead: battery at 13 %; not shown: ", 0), 0u)
        << r.completed.err;
    EXPECT_EQ(std::count(r.completed.err.begin(), r.completed.err.end(), '\n'), 1);
    EXPECT_EQ(r.reports, DPI_1600 + READ_THRESHOLD + DPI_1600);
}

}  // namespace
