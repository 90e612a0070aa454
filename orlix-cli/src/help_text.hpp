#pragma once
// The help page and usage line of a command, and how help and messages name an argument.

#include <string>
#include <string_view>

#include "grammar.hpp"

namespace orlix {

/// The help text of `command`, whose full name (program and subcommand path) is `path`.
std::string render_help(const grammar::Command& command, std::string_view path);

/// The usage of `command` without the "Usage: " prefix.
std::string render_usage(const grammar::Command& command, std::string_view path);

/// "<COLOR>", "[DPI]", "[STAGES]..."
std::string positional_display(const grammar::Arg& a);

/// "--device <VID:PID>", "--verbose...", "--yes": how messages name an option.
std::string long_display(const grammar::Arg& a);

/// "tactile, free": the words a Choice argument accepts, in order.
std::string choice_list(const grammar::Arg& a);

/// `positional_display` or `long_display`, whichever fits `a`.
std::string arg_display(const grammar::Arg& a);

}  // namespace orlix
