/*
 * Builds the pieces of shell text the completions are made of: quoted words, lists joined by
 * blanks or bars, option spellings and a kind for each positional. Most of the list builders read
 * a Node made by nodes(), and the joiners then turn their lists into shell source. The joiners add
 * no quoting, so an item that holds a blank, such as a command path, has to pass through squote
 * first.
 */
#include "docgen_shell.hpp"

#include <fmt/format.h>

#include <set>
#include <stdexcept>

namespace orlix::docgen {

using grammar::Arg;
using grammar::Command;

// A backslash is literal inside bash and zsh single quotes, so a quote has to close the string,
// add \' and reopen it: it's becomes 'it'\''s'. Fish accepts \' inside the quotes, which is why
// its backslashes need doubling.
std::string squote(std::string_view s, bool fish) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            out += fish ? "\\'" : "'\\''";
        } else if (fish && c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string plain(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != '`') out += c;
    }
    return out;
}

std::string words(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& w : list) out += (out.empty() ? "" : " ") + w;
    return out;
}

std::string alternatives(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& w : list) {
        if (!out.empty()) out += '|';
        out += w;
    }
    return out;
}

std::vector<std::string> option_words(const Node& n) {
    std::vector<std::string> out;
    for (const Arg* a : n.options) {
        if (a->short_name != 0) out.push_back(fmt::format("-{}", a->short_name));
        if (!a->long_name.empty()) out.push_back(fmt::format("--{}", a->long_name));
    }
    return out;
}

std::vector<std::string> value_options() {
    // Global options turn up in the nodes of many commands; the set keeps each spelling once and
    // gives the output a stable, sorted order.
    std::set<std::string> out;
    for (const Node& n : nodes()) {
        for (const Arg* a : n.options) {
            if (!takes_value(*a)) continue;
            if (a->short_name != 0) out.insert(fmt::format("-{}", a->short_name));
            if (!a->long_name.empty()) out.insert(fmt::format("--{}", a->long_name));
        }
    }
    return {out.begin(), out.end()};
}

const Arg& device_option() {
    // The returned reference points into what globals() yields, so that storage must outlive the
    // call.
    for (const Arg& a : orlix::grammar::globals()) {
        if (a.value_name == "VID:PID") return a;
    }
    throw std::runtime_error("no VID:PID option in the grammar");
}

std::vector<std::string> subcommand_names(const Node& n) {
    std::vector<std::string> out;
    for (const Command& sub : n.command->subcommands) out.emplace_back(sub.name);
    return out;
}

std::vector<std::string> positional_kinds(const Node& n) {
    std::vector<std::string> out;
    for (const Arg* a : n.positionals) {
        if (is_zone(*a)) {
            out.emplace_back("zone");
        } else if (!a->choices.empty()) {
            std::string kind = "values:";
            // The first choice follows the colon and gets no comma: on and off give values:on,off.
            // Blanks and commas separate kinds and choices later, so a choice must contain
            // neither.
            for (std::string_view w : a->choices)
                kind += fmt::format("{}{}", kind.back() == ':' ? "" : ",", w);
            out.push_back(std::move(kind));
        } else {
            out.emplace_back("-");
        }
    }
    return out;
}

bool last_is_multiple(const Node& n) {
    // The empty test must come first, as back() on an empty vector is undefined.
    return !n.positionals.empty() && n.positionals.back()->multiple;
}

// Quoted paths joined as one case pattern, such as 'a b'|'c'; empty when no command ends in a
// repeating positional.
std::string multiple_value_paths(const std::vector<Node>& all) {
    std::vector<std::string> paths;
    for (const Node& n : all) {
        if (last_is_multiple(n)) paths.push_back(squote(n.path));
    }
    return alternatives(paths);
}

}  // namespace orlix::docgen
