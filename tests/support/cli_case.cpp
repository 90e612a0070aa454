/*
 * Runs one table row as a real child process and compares what came out with what the row expects.
 * check_case() calls run_case(), which builds the argument vector and environment, passes them to
 * run() and reads the report log afterwards. The expected output may hold a placeholder, filled
 * from the text that the binary itself prints for its version. frame() builds expected log lines
 * from request fields.
 */
#include "cli_case.hpp"

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orlix::test {

namespace {

/// A built-in path, unless the environment names another (the check that runs the udev rows from
/// a private directory moves the binary and the scratch files there).
const char* overridable(const char* variable, const char* built_in) {
    const char* v = std::getenv(variable);
    // A variable set to the empty string counts as unset.
    return v && *v ? v : built_in;
}

}  // namespace

const char* orlix_bin() { return overridable("ORLIX_TEST_ORLIX", ORLIX_BIN); }
const char* orlix_sim_bin() { return ORLIX_SIM_BIN; }

const std::string& build_id() {
    // The static local starts the binary once per test process; later calls reuse its text.
    static const std::string id = [] {
        Completed c = run({{orlix_bin(), "--version"}, base_environment(), {}, 30});
        std::string s = c.out;
        if (s.rfind("orlix ", 0) == 0) s = s.substr(6);
        while (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }();
    return id;
}

std::string temp_dir(std::string_view tag) {
    static std::atomic<int> counter{0};
    std::filesystem::path dir =
        std::filesystem::path(overridable("ORLIX_TEST_TMP", ORLIX_TEST_TMP)) /
        fmt::format("{}-{}-{}", tag, getpid(), counter++);
    // A process id can come round again, so a directory left by an earlier process is removed
    // first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

CaseRun run_case(const CliCase& c) {
    Invocation inv;
    inv.env = base_environment();
    inv.env.insert(inv.env.end(), c.env.begin(), c.env.end());
    inv.input = c.input;
    std::string log_path;
    if (!c.bare) {
        inv.argv.push_back(orlix_sim_bin());
        for (const auto& m : c.mice) {
            inv.argv.push_back("--mouse");
            inv.argv.push_back(m);
        }
        inv.argv.insert(inv.argv.end(), c.sim_args.begin(), c.sim_args.end());
        // log_path stays empty for a bare row, which is what later skips reading the log.
        log_path = temp_dir("reports") + "/log";
        inv.argv.push_back("--report-log");
        inv.argv.push_back(log_path);
        inv.argv.push_back("--");
    }
    if (!c.shell.empty()) {
        // sh takes the word after the command text as $0 and the rest as $@, so orlix and its
        // arguments must follow directly.
        inv.argv.insert(inv.argv.end(), {"/bin/sh", "-c", c.shell});
    }
    inv.argv.push_back(orlix_bin());
    inv.argv.insert(inv.argv.end(), c.args.begin(), c.args.end());

    CaseRun r{run(inv), {}};
    if (!log_path.empty()) {
        std::ifstream in(log_path);
        std::stringstream ss;
        ss << in.rdbuf();
        r.reports = ss.str();
    }
    return r;
}

namespace {

std::string expand(std::string text) {
    const std::string key = "{BUILD_ID}";
    for (std::size_t at; (at = text.find(key)) != std::string::npos;) {
        text.replace(at, key.size(), build_id());
    }
    return text;
}

}  // namespace

void check_case(const CliCase& c) {
    SCOPED_TRACE("case: " + c.name);
    CaseRun r = run_case(c);
    EXPECT_EQ(r.completed.out, expand(c.out)) << "standard output";
    EXPECT_EQ(r.completed.err, expand(c.err)) << "standard error";
    EXPECT_EQ(r.completed.status, c.status) << "exit status";
    if (c.reports) {
        EXPECT_EQ(r.reports, *c.reports) << "report log";
    }
}

std::string frame(std::uint8_t txn, std::uint8_t command_class, std::uint8_t command_id,
                  std::uint8_t data_size, std::string_view args) {
    std::uint8_t wire[91] = {};
    wire[2] = txn;
    wire[6] = data_size;
    wire[7] = command_class;
    wire[8] = command_id;
    std::size_t at = 9;
    std::string digits;
    for (char ch : args) {
        if (ch == ' ') continue;
        digits += ch;
        if (digits.size() == 2) {
            wire[at++] = static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16));
            digits.clear();
        }
    }
    std::uint8_t sum = 0;
    // The sum starts at byte 3, so the transaction id in byte 2 does not affect it. With size 01,
    // class 0f, id 02 and the argument 01 it is 01^0f^02^01 = 0d.
    for (std::size_t i = 3; i <= 88; ++i) sum ^= wire[i];
    wire[89] = sum;
    std::string line;
    for (std::uint8_t b : wire) line += fmt::format("{:02x}", b);
    return line + "\n";
}

}  // namespace orlix::test
