#pragma once
// The arguments each command accepts as the parser sees them: the grammar table's own, plus
// what the parser adds to every command (the global options, -h, and -V at the top) and the
// `help` subcommand of every command that has subcommands. The documents list the same.

#include <cstddef>
#include <vector>

#include "grammar.hpp"

namespace orlix {

inline constexpr grammar::Arg HELP_FLAG{.id = "help",
                                        .kind = grammar::Kind::Flag,
                                        .short_name = 'h',
                                        .long_name = "help",
                                        .help = "Print help"};
inline constexpr grammar::Arg VERSION_FLAG{.id = "version",
                                           .kind = grammar::Kind::Flag,
                                           .short_name = 'V',
                                           .long_name = "version",
                                           .help = "Print version"};

inline constexpr grammar::Arg HELP_TARGETS{.id = "subcommand",
                                           .kind = grammar::Kind::Positional,
                                           .value_name = "COMMAND",
                                           .multiple = true,
                                           .help = "Print help for the subcommand(s)"};
/// `help [COMMAND]...`, offered beside the subcommands of every command that has some.
inline constexpr grammar::Command HELP_COMMAND{"help", grammar::HELP_ABOUT, {&HELP_TARGETS, 1}, {}};

inline bool is_help_command(const grammar::Command& c) {
    return &c == &HELP_COMMAND;
}

/// An option as the help lists it, with the order in which it is listed.
struct OptionEntry {
    const grammar::Arg* arg;
    std::size_t order;  ///< own options by position, globals by theirs, help and version last
};

/// The options `c` accepts: its own, then the globals, then help (and version at the top).
std::vector<OptionEntry> options_of(const grammar::Command& c);

/// The positional arguments of `c`, in order.
std::vector<const grammar::Arg*> positionals_of(const grammar::Command& c);

}  // namespace orlix
