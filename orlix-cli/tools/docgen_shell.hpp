#pragma once
// What the bash, zsh and fish completions share: quoting, and the word lists they offer.

#include <string>
#include <string_view>
#include <vector>

#include "docgen_view.hpp"
#include "grammar.hpp"

namespace orlix::docgen {

/// A single-quoted word for bash, zsh and fish (fish also needs backslashes escaped).
std::string squote(std::string_view s, bool fish = false);

/// Help text without the markup of literal input.
std::string plain(std::string_view s);

/// The words separated by single blanks.
std::string words(const std::vector<std::string>& list);

/// Every spelling (-d, --device) of the options of `n`.
std::vector<std::string> option_words(const Node& n);

/// Every option spelling that takes a value, at any level.
std::vector<std::string> value_options();

/// The option of the device ids: the global option whose value name is VID:PID.
const grammar::Arg& device_option();

std::vector<std::string> subcommand_names(const Node& n);

/// "zone" for a zone position, "-" for any other, per position index.
std::vector<std::string> positional_kinds(const Node& n);

/// True when the last positional of `n` takes several values: its kind then repeats.
bool last_is_multiple(const Node& n);

}  // namespace orlix::docgen
