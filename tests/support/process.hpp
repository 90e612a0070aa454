#pragma once
// Runs a program to completion with a given argument vector, environment and standard input,
// and captures its standard output, standard error and exit status.

#include <optional>
#include <string>
#include <vector>

namespace orlix::test {

struct Completed {
    std::string out;
    std::string err;
    int status = -1;  ///< exit code, or 128 + signal number
};

struct Invocation {
    std::vector<std::string> argv;  ///< argv[0] is the program path
    std::vector<std::string> env;   ///< the whole environment, "NAME=value" each
    std::string input;              ///< written to standard input, then closed
    int timeout_seconds = 60;       ///< killed after this long (status then 128 + SIGKILL)
};

Completed run(const Invocation& invocation);

/// The environment every test run starts from: PATH, and the sanitizer options when set.
std::vector<std::string> base_environment();

/// The full path of strace when it is installed and may trace a child here (a container may
/// forbid ptrace); nothing otherwise, and the tests that read a system-call trace skip.
const std::optional<std::string>& usable_strace();

/// Why such a test skips.
inline constexpr const char* NEEDS_STRACE =
    "needs strace and permission to trace a child process (ptrace)";

/// For strace's -E: LeakSanitizer cannot stop a traced process to look for leaks and fails the
/// run instead; the same runs untraced check for leaks.
inline constexpr const char* TRACED_WITHOUT_LEAK_CHECK = "LSAN_OPTIONS=detect_leaks=0";

}  // namespace orlix::test
