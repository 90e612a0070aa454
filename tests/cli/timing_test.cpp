// Mice that take their time: every model whose owners measured a longer answer time gives the
// same report against a mouse answering in that time as against an instant one, and answers
// that come later still are fetched by trying again.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli_case.hpp"
#include "process.hpp"

using orlix::test::CliCase;
using orlix::test::frame;

namespace {

// The models with a measured answer time of 31 ms, 59.9 ms or 400 ms.
constexpr std::uint16_t TIMED_MODELS[] = {
    0x006f, 0x0070, 0x0072, 0x0073, 0x0077, 0x0080, 0x0083, 0x0086, 0x0088, 0x0090, 0x009a,
    0x009c, 0x00a5, 0x00a6, 0x00a7, 0x00a8, 0x00aa, 0x00ab, 0x00af, 0x00b0, 0x00b4, 0x00b6,
    0x00b7, 0x00b9, 0x00be, 0x00bf, 0x00c0, 0x00c2, 0x00c3, 0x00c4, 0x00c5, 0x00c7, 0x00c8,
    0x00cc, 0x00cd, 0x00d0, 0x00d1, 0x00d3, 0x00d4, 0x00d6, 0x00d7,          // 31 ms
    0x007a, 0x007b, 0x007c, 0x007d, 0x009e, 0x009f, 0x00b3, 0x00b8, 0x00c1,  // 59.9 ms
    0x0062, 0x0094, 0x0095,                                                  // 400 ms
};

class FieldTime : public testing::TestWithParam<std::uint16_t> {};

// The report log of the instant mouse has one write per exchange; the timed one must match it.
TEST_P(FieldTime, InfoAsAgainstAnInstantMouse) {
    const std::string mouse = fmt::format("1532:{:04x}", GetParam());
    const auto instant = orlix::test::run_case({.args = {"info"}, .mice = {mouse}});
    const auto timed = orlix::test::run_case({.args = {"info"}, .mice = {mouse + ",field-time"}});
    ASSERT_EQ(instant.completed.status, 0) << instant.completed.err;
    EXPECT_NE(instant.completed.out.find("Device:"), std::string::npos);
    EXPECT_EQ(timed.completed.out, instant.completed.out);
    EXPECT_EQ(timed.completed.err, instant.completed.err);
    EXPECT_EQ(timed.completed.status, instant.completed.status);
    EXPECT_EQ(timed.reports, instant.reports) << "one write per exchange";
}

INSTANTIATE_TEST_SUITE_P(Models, FieldTime, testing::ValuesIn(TIMED_MODELS),
                         [](const auto& i) { return fmt::format("pid_{:04x}", i.param); });

// The DeathAdder V2 Pro (Wired) answers in 59.9 ms; a DPI read with transaction id 0x3f.
std::vector<CliCase> late_cases() {
    const std::string open =
        "[DEBUG orlix_hid::transport] opening Razer device 1532:007c interface 0 path "
        "\"/dev/hidraw0\"\n";
    const std::string again =
        "[DEBUG orlix_hid::transport] attempt {} of 5: answer not ready (status 00); trying "
        "again\n";
    const std::string read = frame(0x3f, 0x04, 0x85, 7, "01");
    return {
        {.name = "answer in the model's time",
         .args = {"-vv", "dpi"},
         .out = "1600x1600\n",
         .err = open,
         .mice = {"1532:007c,dpi=1600,field-time"},
         .reports = read},
        {.name = "first answer later than the model's time",
         .args = {"-vv", "dpi"},
         .out = "1600x1600\n",
         .err = open + fmt::format(fmt::runtime(again), 1),
         .mice = {"1532:007c,dpi=1600,field-time,answer-time=300000@1"},
         .reports = read + read},
        {.name = "every answer later than the model's time",
         .args = {"-vv", "dpi"},
         .err = open + fmt::format(fmt::runtime(again), 1) + fmt::format(fmt::runtime(again), 2) +
                fmt::format(fmt::runtime(again), 3) + fmt::format(fmt::runtime(again), 4) +
                "Error: device timed out responding to command\n",
         .status = 1,
         .mice = {"1532:007c,answer-time=300000"},
         .reports = read + read + read + read + read},
        {.name = "a write after a late answer",
         .args = {"dpi", "3200"},
         .out = "DPI set to 3200\n",
         .mice = {"1532:007c,answer-time=300000@1"},
         .reports = frame(0x3f, 0x04, 0x05, 7, "01 0c 80 0c 80") +
                    frame(0x3f, 0x04, 0x05, 7, "01 0c 80 0c 80")},
    };
}

/// The lengths of the sleeps in a strace log, in nanoseconds; the zero-length ones that the
/// virtual-mouse library makes in each ioctl it emulates are left out.
std::vector<long long> sleeps(const std::string& trace) {
    static const std::regex sleep(R"(^(clock_)?nanosleep\(.*\{tv_sec=(\d+), tv_nsec=(\d+)\})");
    std::vector<long long> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, sleep)) continue;
        const long long ns = std::stoll(m[2]) * 1'000'000'000 + std::stoll(m[3]);
        if (ns != 0) out.push_back(ns);
    }
    return out;
}

// A mouse that never gets ready: each of the five attempts waits the model's answer time after
// its write (800 us on the Cobra), and a rest of 10 ms separates the attempts. Only the system
// calls show how long the program sleeps.
TEST(Waits, AnswerTimeAfterEachWriteAndARestBetweenAttempts) {
    const auto& strace = orlix::test::usable_strace();
    if (!strace) GTEST_SKIP() << orlix::test::NEEDS_STRACE;
    const std::string trace = orlix::test::temp_dir("waits") + "/trace";
    const auto run = orlix::test::run_case(
        {.args = {"dpi"},
         .mice = {"1532:00a3,unready"},
         .env = {"STRACE=" + *strace, "TRACE=" + trace,
                 std::string("NO_LEAK_CHECK=") + orlix::test::TRACED_WITHOUT_LEAK_CHECK},
         .shell =
             R"(exec "$STRACE" -o "$TRACE" -E "$NO_LEAK_CHECK" -e trace=nanosleep,clock_nanosleep )"
             R"("$0" "$@")"});
    EXPECT_EQ(run.completed.err, "Error: device timed out responding to command\n");
    EXPECT_EQ(run.completed.status, 1);
    std::ifstream in(trace);
    std::stringstream log;
    log << in.rdbuf();
    constexpr long long ANSWER = 800'000, REST = 10'000'000;
    EXPECT_EQ(sleeps(log.str()), (std::vector<long long>{ANSWER, REST, ANSWER, REST, ANSWER, REST,
                                                         ANSWER, REST, ANSWER}))
        << log.str();
}

class LateCases : public testing::TestWithParam<CliCase> {};
TEST_P(LateCases, Run) {
    orlix::test::check_case(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Late, LateCases, testing::ValuesIn(late_cases()),
                         [](const auto& i) { return orlix::test::case_name(i.param); });

}  // namespace
