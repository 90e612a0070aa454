#pragma once
// The texts of usage errors, and the report that ends the run with one (status 2).

#include <string>
#include <string_view>
#include <vector>

#include "grammar.hpp"
#include "parser.hpp"
#include "text.hpp"

namespace orlix {

/// What went wrong, as the first line of the report, and the tips that follow it.
struct UsageMessage {
    std::string message;
    std::vector<std::string> tips = {};
};

/// The report of `what` at `command` (named `path`): message, tips, the command's usage line
/// and the pointer to --help, on standard error with status 2.
ParseExit usage_exit(const UsageMessage& what, const grammar::Command& command,
                     std::string_view path);

// ---- the messages -------------------------------------------------------------------------

UsageMessage invalid_utf8();
/// `shown` ("-x", "--nosuch", "extra") is not accepted here; `offer_escape` where it looks
/// like an option and the command takes values, which `--` would let through.
UsageMessage unknown_argument(std::string_view shown, bool offer_escape);
/// A long option that is not accepted here, with the closest of `longs` as a tip (or else
/// as `unknown_argument`).
UsageMessage unknown_long_option(std::string_view name, const std::vector<std::string_view>& longs,
                                 bool offer_escape);
/// `typed` where a subcommand of `names` was expected; `after_escape` when it came after `--`.
UsageMessage unknown_subcommand(std::string_view typed, const std::vector<std::string_view>& names,
                                bool after_escape);
/// The name typed after `help` that names no subcommand.
UsageMessage unknown_help_target(std::string_view typed);
UsageMessage value_not_expected(std::string_view value, const grammar::Arg& a);
UsageMessage value_missing(const grammar::Arg& a);
UsageMessage given_twice(const grammar::Arg& a);
UsageMessage invalid_number(std::string_view raw, const grammar::Arg& a, IntError e);
/// `n` outside the numbers `a` accepts.
UsageMessage number_out_of_range(std::int64_t n, const grammar::Arg& a);
/// `raw` is none of the words a Choice argument accepts; lists them.
UsageMessage invalid_choice(std::string_view raw, const grammar::Arg& a);
/// `path` stopped at a command that needs one of its subcommands.
UsageMessage subcommand_missing(std::string_view path, const grammar::Command& command);
/// `missing` lists the required positionals not given, each on a line of its own.
UsageMessage arguments_missing(std::string_view missing);
/// The check of a command's values found `missing` absent (empty: none named).
UsageMessage value_required(std::string_view missing);

}  // namespace orlix
