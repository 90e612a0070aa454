/*
 * Turns grammar entries into user-facing text: how an argument is named, the usage line and the
 * whole help page. The display functions are the shared base. `render_usage` spells positionals
 * through `positional_display`, and `render_help` embeds that usage line and uses the same
 * functions both to measure and to print its columns, so a change in how an argument is spelled
 * carries through to the alignment. Nothing is printed here: each function returns a string.
 */
#include "help_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "command_args.hpp"

namespace orlix {

using grammar::Arg;
using grammar::Command;
using grammar::Kind;

std::string positional_display(const Arg& a) {
    std::string s =
        a.required ? fmt::format("<{}>", a.value_name) : fmt::format("[{}]", a.value_name);
    if (a.multiple) s += "...";
    return s;
}

// Expects an argument with a long name; without one the result would start with a bare "--". The
// short letter is left out, and `render_help` puts it in front itself.
std::string long_display(const Arg& a) {
    std::string s = fmt::format("--{}", a.long_name);
    if (a.kind == Kind::Option) s += fmt::format(" <{}>", a.value_name);
    if (a.kind == Kind::Count) s += "...";
    return s;
}

std::string arg_display(const Arg& a) {
    return a.kind == Kind::Positional ? positional_display(a) : long_display(a);
}

std::string choice_list(const Arg& a) {
    std::string out;
    for (std::string_view w : a.choices) out += fmt::format("{}{}", out.empty() ? "" : ", ", w);
    return out;
}

std::string render_usage(const Command& c, std::string_view path) {
    std::string usage(path);
    if (!options_of(c).empty()) usage += " [OPTIONS]";
    for (const Arg* a : positionals_of(c)) {
        usage += ' ';
        usage += positional_display(*a);
    }
    // A command with its own `fill` also runs alone, so its subcommand is shown as optional, in
    // square brackets; otherwise it is required.
    if (!c.subcommands.empty()) usage += c.fill != nullptr ? " [COMMAND]" : " <COMMAND>";
    return usage;
}

std::string render_help(const Command& c, std::string_view path) {
    std::string out;
    if (!c.about.empty()) out += fmt::format("{}\n\n", c.about);
    out += fmt::format("Usage: {}\n", render_usage(c, path));

    if (!c.subcommands.empty()) {
        // The help entry is not taken from `subcommands` but shares their column, so its name
        // takes part in the width.
        std::size_t width = HELP_COMMAND.name.size();
        for (const Command& sub : c.subcommands) width = std::max(width, sub.name.size());
        out += "\nCommands:\n";
        for (const Command& sub : c.subcommands) {
            out += fmt::format("  {:<{}}  {}\n", sub.name, width, sub.about);
        }
        out += fmt::format("  {:<{}}  {}\n", HELP_COMMAND.name, width, HELP_COMMAND.about);
    }

    const auto positionals = positionals_of(c);
    if (!positionals.empty()) {
        std::size_t width = 0;
        for (const Arg* a : positionals) width = std::max(width, positional_display(*a).size());
        out += "\nArguments:\n";
        for (const Arg* a : positionals) {
            std::string help(a->help);
            if (!a->default_value.empty()) {
                // The separating space is added only after existing text, so an argument without
                // help starts directly with its bracketed note.
                help += fmt::format("{}[default: {}]", help.empty() ? "" : " ", a->default_value);
            }
            if (!a->choices.empty()) {
                help += fmt::format("{}[possible values: {}]", help.empty() ? "" : " ",
                                    choice_list(*a));
            }
            out += fmt::format("  {:<{}}  {}\n", positional_display(*a), width, help);
        }
    }

    auto options = options_of(c);
    if (!options.empty()) {
        // Listed by position, then by name: short letter first (lower case before upper),
        // long name for options without a short form.
        auto key = [](const OptionEntry& o) {
            // With equal `order`, -d gives "d0", -D gives "d1" and a long-only --device gives
            // "device". Digits sort below letters, so they are listed in just that sequence.
            std::string k;
            if (o.arg->short_name != 0) {
                const char s = o.arg->short_name;
                k += static_cast<char>(s >= 'A' && s <= 'Z' ? s - 'A' + 'a' : s);
                k += (s >= 'A' && s <= 'Z') ? '1' : '0';
            } else {
                k = o.arg->long_name;
            }
            return std::make_pair(o.order, k);
        };
        std::stable_sort(options.begin(), options.end(),
                         [&](const auto& x, const auto& y) { return key(x) < key(y); });
        std::size_t width = 0;
        for (const OptionEntry& o : options) width = std::max(width, long_display(*o.arg).size());
        out += "\nOptions:\n";
        for (const OptionEntry& o : options) {
            // The four blanks are as wide as "-v, ", which keeps the long names in one column;
            // `width` therefore measures the long form only.
            const std::string shortp =
                o.arg->short_name != 0 ? fmt::format("-{}, ", o.arg->short_name) : "    ";
            out +=
                fmt::format("  {}{:<{}}  {}\n", shortp, long_display(*o.arg), width, o.arg->help);
        }
    }
    return out;
}

}  // namespace orlix
