#pragma once
// The grammar and the catalogue as the generated documents see them: every command with its
// full path and everything it accepts, the device ids and the zone names.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grammar.hpp"

namespace orlix::docgen {

/// One command of the tree with its full path below the program ("effect static").
struct Node {
    const grammar::Command* command;
    std::string path;
    std::vector<const grammar::Arg*> positionals;
    std::vector<const grammar::Arg*> options;  ///< as the parser takes them: own, global, help
};

/// Every command of the tree, the top level (path "") first, each before its subcommands.
std::vector<Node> nodes();

/// True for an option that takes a value (--device VID:PID), false for flags and counts.
bool takes_value(const grammar::Arg& a);

/// The option's help, or that of an option with the same name elsewhere in the tree: the same
/// flag on sibling commands (udev install and uninstall's --yes) has its text only once.
std::string_view help_of(const grammar::Arg& a, const std::vector<Node>& all);

/// True for an option of the grammar's globals, which every command accepts (-v, -d).
bool is_global(const grammar::Arg& a);

/// True for the argument that names a lighting zone.
bool is_zone(const grammar::Arg& a);

/// Every VID:PID of the catalogue once, in catalogue order, with the first model's name.
std::vector<std::pair<std::string, std::string>> device_pairs();

/// Zone names the catalogue knows, lower case, in order of first appearance.
std::vector<std::string> zone_names();

}  // namespace orlix::docgen
