/*
 * Lists what a command accepts as pointers into the grammar tables, not copies.
 */
#include "command_args.hpp"

namespace orlix {

using grammar::Arg;
using grammar::Command;
using grammar::Kind;

std::vector<OptionEntry> options_of(const Command& c) {
    std::vector<OptionEntry> out;
    if (is_help_command(c)) return out;
    std::size_t own = 0;
    for (const Arg& a : c.args) {
        if (a.kind != Kind::Positional) out.push_back({&a, own++});
    }
    // Globals count from 0 again, so an order number can occur twice in the list.
    std::size_t g = 0;
    for (const Arg& a : grammar::globals()) out.push_back({&a, g++});
    // 999 puts help behind the counted entries; version shares the number and follows by
    // insertion.
    out.push_back({&HELP_FLAG, 999});
    if (&c == &grammar::root()) out.push_back({&VERSION_FLAG, 999});
    return out;
}

std::vector<const Arg*> positionals_of(const Command& c) {
    std::vector<const Arg*> out;
    for (const Arg& a : c.args) {
        if (a.kind == Kind::Positional) out.push_back(&a);
    }
    return out;
}

}  // namespace orlix
