// Several orlix processes on one mouse: each has the mouse to itself while it runs (a lock on
// its node), waits a bounded time for another one, and reports a busy mouse after that.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_case.hpp"

using orlix::test::CliCase;
using orlix::test::frame;

namespace {

const std::string BUSY = "Error: the mouse is busy: another orlix process is using it\n";
const std::string OPEN_DEBUG =
    "[DEBUG orlix_hid::transport] opening Razer device 1532:007c interface 0 path "
    "\"/dev/hidraw0\"\n";

// The shell takes the lock on the first mouse's node itself, on descriptor 9, which orlix does
// not inherit: the lock stays with the shell while orlix runs. Commands end in ";", not "&&":
// a list joined by "&&" that ends in "&" would take the lock in the background, after orlix.
const std::string HOLD = "exec 9</dev/hidraw0; flock 9; ";

std::vector<CliCase> lock_cases() {
    return {
        {.name = "waits for the mouse to be released", .args = {"-vv", "dpi"},
         .out = "800x800\n",
         .err = OPEN_DEBUG +
                "[DEBUG orlix_hid::transport] waiting for another process to release "
                "\"/dev/hidraw0\"\n",
         .mice = {"1532:007c"}, .reports = frame(0x3f, 0x04, 0x85, 0x07, "01"),
         .shell = HOLD + "{ sleep 1; flock -u 9; } & \"$0\" \"$@\" 9<&-; s=$?; wait; exit $s"},
        // The bound is 5 s: a holder that lets go after 3 s is waited for.
        {.name = "waits out a long holder", .args = {"dpi"}, .out = "800x800\n",
         .mice = {"1532:007c"}, .reports = frame(0x3f, 0x04, 0x85, 0x07, "01"),
         .shell = HOLD + "{ sleep 3; flock -u 9; } & \"$0\" \"$@\" 9<&-; s=$?; wait; exit $s"},
        // Held past the bound; the next mouse is not taken instead of the busy one.
        {.name = "busy past the bound", .args = {"dpi", "800"}, .err = BUSY, .status = 1,
         .mice = {"1532:00a3", "1532:007c"}, .reports = "",
         .shell = HOLD + "\"$0\" \"$@\" 9<&-"},
        {.name = "list takes no lock", .args = {"list"},
         .out = "Razer DeathAdder V2 Pro (Wired) (1532:007c) iface=0 serial=SIM007c-1\n",
         .mice = {"1532:007c"}, .reports = "", .shell = HOLD + "\"$0\" \"$@\" 9<&-"},
    };
}

class LockCases : public testing::TestWithParam<CliCase> {};
TEST_P(LockCases, Run) { orlix::test::check_case(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Lock, LockCases, testing::ValuesIn(lock_cases()),
                         [](const auto& i) { return orlix::test::case_name(i.param); });

// The node disappears between enumeration and opening: the sysfs records still list it.
TEST(Lock, NodeGoneBeforeOpeningIsADisconnect) {
    // umockdev falls back to the real /dev for a node its tree lacks: never reach a real mouse.
    if (std::filesystem::exists("/dev/hidraw0")) {
        GTEST_SKIP() << "this machine has a real /dev/hidraw0";
    }
    orlix::test::check_case(
        {.name = "node gone", .args = {"dpi"}, .err = "Error: Razer device disconnected\n",
         .status = 1, .mice = {"1532:007c"}, .reports = "",
         .shell = "ln -sfn /nonexistent-orlix-node \"$UMOCKDEV_DIR/dev/hidraw0\" && "
                  "\"$0\" \"$@\""});
}

// Rounds of two to four commands at once on one Lancehead (Wireless), reads and writes mixed.
// Within a round, no command reads what another one writes, so every output is known exactly.
struct Command {
    std::vector<std::string> args;
    std::string out;
};

struct State {
    unsigned dpi = 800;
    unsigned right = 40;
    unsigned poll = 1000;
};

std::vector<Command> round_of(unsigned r, State& s) {
    const std::string others = "40\n";  // every LED starts at 40; only Right is written
    switch (r % 3) {
        case 0: {
            s.dpi = 400 + 100 * r;
            s.right = 100 + r;
            return {
                {{"dpi", std::to_string(s.dpi)}, fmt::format("DPI set to {}\n", s.dpi)},
                {{"brightness", "right", std::to_string(s.right)},
                 fmt::format("Brightness set to {}\n", s.right)},
                {{"brightness", "left"}, others},
                {{"--json", "battery"},
                 "{\"battery\":{\"level\":85,\"charging\":false,\"threshold\":15}}\n"},
            };
        }
        case 1:
            return {
                {{"info"},
                 fmt::format("orlix:    {}\nDevice:   Razer Lancehead (Wireless)\n"
                             "Firmware: v1.0\nSerial:   SIM005a-1\nDPI:      {}x{}\n"
                             "Poll:     {} Hz\nBrightness (Logo): 40\n"
                             "Brightness (Scroll): 40\nBrightness (Left): 40\n"
                             "Brightness (Right): {}\n"
                             "Stages:   active=stage 1 [800x800, 1600x1600, 3200x3200]\n"
                             "Battery:  85% (discharging), low at 15%\nIdle:     300 s\n",
                             orlix::test::build_id(), s.dpi, s.dpi, s.poll, s.right)},
                {{"stages"}, "Active: stage 1\n * 1: 800x800\n   2: 1600x1600\n   3: 3200x3200\n"},
                {{"effect", "static", "00ff00", "left"}, ""},
            };
        default: {
            std::vector<Command> out{
                {{"dpi"}, fmt::format("{}x{}\n", s.dpi, s.dpi)},
                {{"brightness", "right"}, fmt::format("{}\n", s.right)},
                {{"brightness", "logo"}, others},
            };
            s.poll = (r / 3) % 2 ? 500 : 1000;
            out.push_back({{"poll", std::to_string(s.poll)},
                           fmt::format("Polling rate set to {} Hz\n", s.poll)});
            return out;
        }
    }
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SharedMouse, ConcurrentCommandsEachSeeTheirOwnAnswers) {
    constexpr unsigned ROUNDS = 100;
    const std::string dir = orlix::test::temp_dir("concurrent");
    std::string script =
        "o=$1; d=$2\n"
        "run() {\n"
        "  n=$1; shift\n"
        "  \"$o\" \"$@\" >\"$d/$n.out\" 2>\"$d/$n.err\"; echo $? >\"$d/$n.rc\"\n"
        "}\n";
    State state;
    std::vector<std::pair<std::string, Command>> expected;
    for (unsigned r = 0; r < ROUNDS; ++r) {
        const auto commands = round_of(r, state);
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const std::string name = fmt::format("{}-{}", r, k);
            script += "run " + name;
            for (const auto& a : commands[k].args) script += " " + a;
            script += " &\n";
            expected.emplace_back(name, commands[k]);
        }
        script += "wait\n";
    }
    std::ofstream(dir + "/rounds.sh") << script;

    const orlix::test::Completed c = orlix::test::run(
        {{orlix::test::orlix_sim_bin(), "--mouse", "1532:005a,brightness=40", "--", "/bin/sh",
          dir + "/rounds.sh", orlix::test::orlix_bin(), dir},
         orlix::test::base_environment(),
         {},
         600});
    ASSERT_EQ(c.status, 0) << c.err;
    unsigned failures = 0;
    for (const auto& [name, command] : expected) {
        std::string line = "orlix";
        for (const auto& a : command.args) line += " " + a;
        SCOPED_TRACE("round-command " + name + ": " + line);
        const std::string rc = slurp(dir + "/" + name + ".rc");
        const std::string err = slurp(dir + "/" + name + ".err");
        const std::string out = slurp(dir + "/" + name + ".out");
        EXPECT_EQ(rc, "0\n");
        EXPECT_EQ(err, "");
        EXPECT_EQ(out, command.out);
        failures += rc != "0\n" || err != "" || out != command.out;
    }
    EXPECT_EQ(failures, 0u) << "of " << expected.size() << " runs";
}

}  // namespace
