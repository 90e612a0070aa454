// Where the program meets its streams and its environment: output that cannot be written,
// closed standard descriptors, and log filters that could crash or hang a matcher.
#include <gtest/gtest.h>

#include "cli_case.hpp"

using orlix::test::CliCase;
using orlix::test::frame;

namespace {

const std::string FULL = "Error: cannot write to standard output: No space left on device\n";
const std::string CLOSED = "Error: cannot write to standard output: Bad file descriptor\n";

/// orlix with these redirections of its own (the harness's pipes otherwise).
std::string redirected(const std::string& redirections) {
    return "exec \"$0\" \"$@\" " + redirections;
}

/// Standard output line-buffered, as on a terminal: a failed line fails at once.
std::string line_buffered(const std::string& redirections) {
    return "exec stdbuf -oL \"$0\" \"$@\" " + redirections;
}

std::vector<CliCase> output_cases() {
    const std::string cobra = "1532:00a3,serial=S";
    const std::string set_1600 = frame(0xff, 0x04, 0x05, 7, "01 06 40 06 40");
    return {
        {.name = "help on a full disk", .args = {"--help"}, .err = FULL, .status = 1, .bare = true,
         .shell = redirected(">/dev/full")},
        {.name = "version on a full disk", .args = {"-V"}, .err = FULL, .status = 1, .bare = true,
         .shell = redirected(">/dev/full")},
        {.name = "help to a closed stdout", .args = {"--help"}, .err = CLOSED, .status = 1,
         .bare = true, .shell = redirected(">&-")},
        {.name = "help with both closed", .args = {"--help"}, .status = 1, .bare = true,
         .shell = redirected(">&- 2>&-")},
        {.name = "usage error keeps its status", .args = {"frobnicate"}, .status = 2, .bare = true,
         .shell = redirected("2>&-")},
        {.name = "udev status lines to a closed stderr", .args = {"udev", "show"}, .status = 1,
         .bare = true, .shell = redirected(">/dev/null 2>&-")},
        // A pipe whose reader is gone ends the program with SIGPIPE, as it always did.
        {.name = "help into a closed pipe", .args = {"--help"}, .err = "status 141\n", .bare = true,
         .shell = "( (sleep 0.2; exec \"$0\" \"$@\"); echo \"status $?\" >&2 ) | true"},

        {.name = "list on a full disk", .args = {"list"}, .err = FULL, .status = 1, .mice = {cobra},
         .shell = redirected(">/dev/full")},
        {.name = "list to a closed stdout", .args = {"list"}, .err = CLOSED, .status = 1,
         .mice = {cobra}, .shell = redirected(">&-")},
        {.name = "list with both closed", .args = {"list"}, .status = 1, .mice = {cobra},
         .shell = redirected(">&- 2>&-")},
        // The first lines wait for the mouse's first answer; the one after it is never asked.
        {.name = "info line-buffered on a full disk", .args = {"info"}, .err = FULL, .status = 1,
         .mice = {cobra}, .reports = frame(0xff, 0x00, 0x81, 0x02),
         .shell = line_buffered(">/dev/full")},
        // The change is made and stays made; the status says the run did not succeed.
        {.name = "dpi set then its line lost", .args = {"dpi", "1600"}, .err = FULL, .status = 1,
         .mice = {cobra}, .reports = set_1600, .shell = line_buffered(">/dev/full")},
        {.name = "dpi set on a full disk", .args = {"dpi", "1600"}, .err = FULL, .status = 1,
         .mice = {cobra}, .reports = set_1600, .shell = redirected(">/dev/full")},
        {.name = "error report after lost lines", .args = {"info"},
         .err = "Error: device reports the command is not supported\n" + FULL, .status = 1,
         .mice = {"1532:00a3,status=05@00:82"}, .shell = redirected(">/dev/full")},
    };
}

std::vector<CliCase> descriptor_cases() {
    const std::string read = frame(0xff, 0x04, 0x85, 7, "01");
    return {
        // The trace lines must not land in the mouse's node, which the open would otherwise
        // get as descriptor 2 (a write on hidraw sends an output report).
        {.name = "closed stderr with tracing", .args = {"-vvv", "dpi"}, .out = "800x800\n",
         .status = 1, .mice = {"1532:00a3"}, .reports = read, .shell = redirected("2>&-")},
        {.name = "closed stdout with tracing", .args = {"-vvv", "dpi"}, .status = 1,
         .mice = {"1532:00a3"}, .reports = read, .shell = redirected(">&- 2>/dev/null")},
        {.name = "closed stdin", .args = {"dpi"}, .out = "800x800\n", .mice = {"1532:00a3"},
         .reports = read, .shell = redirected("<&-")},
        {.name = "all three closed", .args = {"-vvv", "dpi", "900"}, .status = 1,
         .mice = {"1532:00a3"}, .reports = frame(0xff, 0x04, 0x05, 7, "01 03 84 03 84"),
         .shell = redirected("<&- >&- 2>&-")},
    };
}

std::vector<CliCase> filter_cases() {
    const std::string open =
        "[DEBUG orlix_hid::transport] opening Razer device 1532:00a3 interface 0 path \"/dev/hidraw0\"\n";
    auto row = [&](std::string name, std::string filter, std::string err) {
        return CliCase{.name = std::move(name), .args = {"dpi"}, .out = "800x800\n",
                       .err = std::move(err), .mice = {"1532:00a3"}, .env = {"ORLIX_LOG=" + filter}};
    };
    const std::string deep(100, '(');
    const std::string shut(100, ')');
    // Each of the first two crashed or hung a backtracking matcher; the harness would kill
    // a hung run after a minute.
    return {
        row("twenty thousand open groups", "/" + std::string(20000, '('),
            "warning: invalid regex filter - pattern longer than 256 bytes\n"),
        row("nested star on the open record", "orlix_hid=debug/(.*)*Q", ""),
        row("nested star that matches", "orlix_hid=debug/(.*)*Razer", open),
        row("deep nesting within the cap", "orlix_hid=debug/" + deep + "Razer" + shut, open),
        row("unbalanced nesting ignored", "orlix_hid=debug/" + deep,
            "warning: invalid regex filter - missing ): " + deep + "\n" + open),
    };
}

class BoundaryCases : public testing::TestWithParam<CliCase> {};
TEST_P(BoundaryCases, Run) { orlix::test::check_case(GetParam()); }

auto row_name = [](const auto& i) { return orlix::test::case_name(i.param); };
INSTANTIATE_TEST_SUITE_P(Output, BoundaryCases, testing::ValuesIn(output_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(Descriptors, BoundaryCases, testing::ValuesIn(descriptor_cases()), row_name);
INSTANTIATE_TEST_SUITE_P(LogFilter, BoundaryCases, testing::ValuesIn(filter_cases()), row_name);

}  // namespace
