#pragma once
// One row of a command-line case table: how orlix is run, and everything it must print.
// Rows run the real binary; device rows run it under orlix-sim against virtual mice.

#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "process.hpp"

namespace orlix::test {

struct CliCase {
    std::string name = {};
    std::vector<std::string> args = {};  ///< orlix's arguments after its name
    std::string out = {};           ///< exact standard output; "{BUILD_ID}" stands for the build id
    std::string err = {};           ///< exact standard error
    int status = 0;
    std::vector<std::string> mice = {};      ///< one orlix-sim --mouse value each
    std::vector<std::string> env = {};       ///< extra environment, "NAME=value"
    std::optional<std::string> reports = {}; ///< exact report log (one frame() line per write)
    std::string input = {};                  ///< standard input
    std::vector<std::string> sim_args = {};  ///< further orlix-sim options (before "--")
    bool bare = false;                       ///< run orlix directly, not under orlix-sim
    /// When set, orlix runs through `sh -c` with this command line, in which "$0" is orlix
    /// and "$@" its arguments: for redirections such as `exec "$0" "$@" >&-`.
    std::string shell = {};
};

/// Rows show as their name in test listings.
inline void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

/// gtest prints the row's name for a parameterised case table.
inline std::string case_name(const CliCase& c) {
    std::string s;
    for (char ch : c.name) s += (std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
    return s;
}

struct CaseRun {
    Completed completed;
    std::string reports;  ///< contents of the report log (empty without orlix-sim)
};

/// Runs the row and returns what happened, without judging it.
CaseRun run_case(const CliCase& c);

/// Runs the row and checks standard output, standard error, status and the report log.
void check_case(const CliCase& c);

/// The report-log line of one written request: the 91 wire bytes as lower-case hex.
/// `args` is the argument bytes in hex, blanks allowed ("01 03 20"); the rest is zero.
std::string frame(std::uint8_t txn, std::uint8_t command_class, std::uint8_t command_id,
                  std::uint8_t data_size, std::string_view args = {});

/// Path of the built binaries.
const char* orlix_bin();
const char* orlix_sim_bin();
/// The build id that `orlix --version` prints.
const std::string& build_id();
/// A fresh empty directory under the build tree.
std::string temp_dir(std::string_view tag);

}  // namespace orlix::test
