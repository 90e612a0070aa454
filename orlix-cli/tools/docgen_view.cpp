/*
 * Flattens the command tree into a list of nodes and answers questions about arguments and the
 * device catalogue for the generators. A Node owns its path but only points at its command and
 * arguments, so the grammar must outlive it. The lists keep the order of the grammar or catalogue,
 * which keeps the generated files stable from run to run.
 */
#include "docgen_view.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "command_args.hpp"
#include "orlix/hid/catalogue.hpp"

namespace orlix::docgen {

using grammar::Arg;
using grammar::Command;
using grammar::Kind;

std::vector<Node> nodes() {
    std::vector<Node> out;
    // A lambda cannot name itself, so it receives itself as self to recurse.
    auto visit = [&](auto& self, const Command& c, const std::string& path) -> void {
        Node n{&c, path, positionals_of(c), {}};
        for (const OptionEntry& o : options_of(c)) n.options.push_back(o.arg);
        out.push_back(std::move(n));
        // The node is stored before its children are visited, which puts parents first. The root's
        // empty path adds no blank, so a child's path starts with its own name.
        for (const Command& sub : c.subcommands) {
            self(self, sub,
                 path.empty() ? std::string(sub.name) : path + " " + std::string(sub.name));
        }
    };
    visit(visit, grammar::root(), "");
    return out;
}

bool takes_value(const Arg& a) {
    return a.kind == Kind::Option;
}

std::string_view help_of(const Arg& a, const std::vector<Node>& all) {
    if (!a.help.empty()) return a.help;
    for (const Node& n : all) {
        for (const Arg* other : n.options) {
            // The first match in tree order wins; the kind must agree too, so a flag never borrows
            // the text of an option that takes a value.
            if (other->id == a.id && other->kind == a.kind && !other->help.empty())
                return other->help;
        }
    }
    return {};
}

bool is_global(const Arg& a) {
    const auto globals = grammar::globals();
    // Compares addresses, not contents: a copy of a global Arg does not count as global.
    return std::any_of(globals.begin(), globals.end(), [&](const Arg& g) { return &g == &a; });
}

bool is_zone(const Arg& a) {
    return a.id == "zone";
}

std::vector<std::pair<std::string, std::string>> device_pairs() {
    std::vector<std::pair<std::string, std::string>> out;
    std::set<std::string> seen;
    for (const auto& spec : orlix::hid::catalogue()) {
        // Padding to four lower-case hex digits makes equal ids equal strings: 0x12 and 0xab give
        // 0012:00ab.
        std::string pair = fmt::format("{:04x}:{:04x}", spec.vid, spec.pid);
        if (seen.insert(pair).second) out.emplace_back(pair, std::string(spec.name));
    }
    return out;
}

std::vector<std::string> zone_names() {
    std::vector<std::string> out;
    for (const auto& spec : orlix::hid::catalogue()) {
        if (!spec.lighting) continue;
        for (const auto& z : spec.lighting->zones) {
            std::string name(z.name);
            // Lowering comes before the duplicate test, so Logo and logo become one entry. The
            // unsigned char parameter matters because tolower is undefined for negative values
            // other than EOF.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
        }
    }
    return out;
}

}  // namespace orlix::docgen
