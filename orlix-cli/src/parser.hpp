#pragma once
// Turns the argument vector into a `Cli`, or into the text and status that end the run
// (help, version, usage errors). Pure: it prints nothing itself.

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "cli.hpp"

namespace orlix {

/// What the process prints and how it exits when the parse ends the run.
struct ParseExit {
    int status = 0;
    std::string out;
    std::string err;
};

using ParseOutcome = std::variant<Cli, ParseExit>;

/// `args[0]` is the program name as invoked; its final path component appears in usage lines.
ParseOutcome parse_command_line(std::span<const std::string_view> args);

}  // namespace orlix
