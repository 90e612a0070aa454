#pragma once
// Turns the argument vector into a `Cli`, or into the text and status that end the run
// (help, version, usage errors). Pure: it prints nothing itself.

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "cli.hpp"
#include "grammar.hpp"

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

/// The help text of `command`, whose full name (program and subcommand path) is `path`.
std::string render_help(const grammar::Command& command, std::string_view path);

/// The usage of `command` without the "Usage: " prefix.
std::string render_usage(const grammar::Command& command, std::string_view path);

}  // namespace orlix
