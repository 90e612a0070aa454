// The orlix(1) manual page. Its sections are written in page order by the functions at the end
// of this file; a new section (a table of lighting by model, say) is one more function there and
// one more line in `man_page`. Commands, arguments and options come from the grammar table and
// need nothing here; facts of the catalogue that a reader needs beside an argument (zone names,
// polling rates) are in `argument_text`.

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_args.hpp"
#include "docgen.hpp"
#include "docgen_lighting.hpp"
#include "docgen_view.hpp"
#include "logging.hpp"
#include "orlix/hid/catalogue.hpp"
#include "udev_rule.hpp"

namespace orlix::docgen {

using grammar::Arg;
using grammar::Command;
using grammar::Kind;
using grammar::Type;

namespace {

// ---- roff ---------------------------------------------------------------------------------

/// Text for roff: escapes, and `quoted` spans in bold, as the help texts mark literal input.
std::string roff(std::string_view text) {
    // Works character by character: a backslash becomes \e, which prints one, and a hyphen becomes
    // \-, a minus sign that can be copied into a shell. Text that already holds roff requests must
    // not pass through here, or they would be printed.
    std::string out;
    bool bold = false;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\e";
                break;
            case '-':
                out += "\\-";
                break;
            // Backquotes are dropped and switch the font in turn: "use `-v` here" becomes "use
            // \fB\-v\fR here".
            case '`':
                out += bold ? "\\fR" : "\\fB";
                bold = !bold;
                break;
            default:
                out += c;
        }
    }
    // An unpaired backquote would otherwise leave the text after this one in bold.
    if (bold) out += "\\fR";
    // A line may not begin with a control character.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// Takes plain text and escapes it, so the argument must not be roff yet. Empty text stays empty,
// with no lone full stop, which lets callers test for it. Text that ends in a quoted span gets its
// full stop after the closing \fR.
std::string sentence(std::string_view text) {
    std::string s = roff(text);
    if (!s.empty() && s.back() != '.') s += '.';
    return s;
}

// A required COLOR gives \fICOLOR\fR, an optional SPEED gives [\fISPEED\fR]. The dots of a
// repeatable argument stand outside the brackets.
std::string roff_positional(const Arg& a) {
    std::string s = a.required ? fmt::format("\\fI{}\\fR", a.value_name)
                               : fmt::format("[\\fI{}\\fR]", a.value_name);
    if (a.multiple) s += "...";
    return s;
}

// Gives "short, long VALUE", or only the names the option has. `command_entry` cuts this text at
// the first comma to get the short form, so the separator and the order matter there.
std::string roff_option(const Arg& a) {
    std::string s;
    if (a.short_name != 0) s += fmt::format("\\fB\\-{}\\fR", a.short_name);
    if (!a.long_name.empty()) {
        if (!s.empty()) s += ", ";
        s += fmt::format("\\fB\\-\\-{}\\fR", roff(a.long_name));
    }
    if (takes_value(a)) s += fmt::format(" \\fI{}\\fR", a.value_name);
    return s;
}

/// "orlix effect reactive [OPTIONS] COLOR [SPEED] [ZONE]" as one synopsis entry.
std::string roff_synopsis(const Node& n) {
    // .SY and .YS enclose one entry. .RI alternates roman and italic and joins its words without
    // blanks, so the brackets come out upright and tight around OPTIONS.
    std::string s = fmt::format(".SY {}\n", orlix::grammar::PROGRAM);
    if (!n.path.empty()) s += fmt::format(".B {}\n", roff(n.path));
    s += ".RI [ OPTIONS ]\n";
    std::string rest;
    for (const Arg* a : n.positionals) rest += roff_positional(*a) + " ";
    if (!rest.empty()) {
        // Takes off the blank that the loop leaves after the last argument.
        rest.pop_back();
        s += rest + "\n";
    }
    s += ".YS\n";
    return s;
}

/// "a, b and c" (or "a, b or c"), for prose.
std::string word_list(const std::vector<std::string>& items, std::string_view last) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The last item is joined with the given word and no comma, so two items read "a or b"; a
        // single item stands alone.
        if (i > 0) out += i + 1 == items.size() ? fmt::format(" {} ", last) : ", ";
        out += items[i];
    }
    return out;
}

/// A hand-written part of the page, ending in a newline.
std::string roff_block(const std::string& text) {
    // The text is roff already and is not escaped. The newline at its end matters because the .SH
    // that follows is a request only at the start of a line.
    std::string out = text;
    if (!text.empty() && text.back() != '\n') out += '\n';
    return out;
}

// ---- arguments, with what the catalogue says about their values --------------------------

std::string number_range(const Arg& a) {
    return fmt::format("A number from {} to {}.", a.min, orlix::grammar::highest(a));
}

// Decides which arguments get their range printed. A new numeric type has to be added here, or the
// page leaves its range out.
bool is_number(const Arg& a) {
    return a.type == Type::U8 || a.type == Type::U16;
}

/// A command that runs on its own as well as with one of its subcommands.
bool subcommand_optional(const Command& c) {
    // A `fill` function is what marks a command as usable without a subcommand. Such a command
    // gets its own synopsis entry and has KIND in brackets in its usage.
    return !c.subcommands.empty() && c.fill != nullptr;
}

// Goes by the id in the grammar: if that id is renamed, the rates disappear from the page without
// an error.
bool is_poll_rate(const Arg& a) {
    return a.id == "hz";
}

/// The polling rates of the catalogue's models, one clause per distinct rate list: the list
/// most models share first, then the others with the models that have them.
std::string poll_rates_text() {
    // Rate lists as keys, with the names of the models that have them. Lists are compared element
    // by element, so the same rates in another order make another group.
    std::vector<std::pair<std::vector<std::uint16_t>, std::vector<std::string>>> groups;
    for (const auto& spec : orlix::hid::catalogue()) {
        if (!spec.polling) continue;
        std::vector<std::uint16_t> rates(spec.polling->rates.begin(), spec.polling->rates.end());
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == rates; });
        // `insert` may move the whole vector, so the iterator it returns is the one to go on with;
        // the one from before may no longer be valid.
        if (group == groups.end()) group = groups.insert(groups.end(), {rates, {}});
        group->second.push_back(roff(spec.name));
    }
    // The sort is stable, so groups of equal size keep the order in which the catalogue first has
    // them.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return a.second.size() > b.second.size();
    });
    std::string out = "Rates by model:";
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& [rates, names] = groups[i];
        std::vector<std::string> shown;
        for (const std::uint16_t hz : rates) shown.push_back(fmt::format("\\fB{}\\fR", hz));
        // The largest group reads "on most models" without names, the others name theirs. With 500
        // and 1000 in the largest group and 8000 on one model X, the text is "Rates by model: 500
        // or 1000 on most models; 8000 on X."
        out += fmt::format("{} {} on {}", i == 0 ? "" : ";", word_list(shown, "or"),
                           i == 0 ? "most models" : word_list(names, "and"));
    }
    return out + ".";
}

// Collects whole sentences in reading order and joins them with blanks, so a fact that does not
// apply leaves no gap. Help and defaults are plain text and go through `roff`; the other parts are
// written as roff here.
std::string argument_text(const Arg& a) {
    std::vector<std::string> parts;
    if (!a.help.empty()) parts.push_back(sentence(a.help));
    if (is_number(a)) parts.push_back(number_range(a));
    if (!a.choices.empty()) {
        std::vector<std::string> shown;
        for (std::string_view w : a.choices) shown.push_back(fmt::format("\\fB{}\\fR", w));
        parts.push_back(fmt::format("One of {}, in any letter case.", word_list(shown, "or")));
    }
    if (is_zone(a)) {
        std::string zones;
        for (const auto& z : zone_names())
            zones += (zones.empty() ? "" : ", ") + fmt::format("\\fB{}\\fR", z);
        parts.push_back(fmt::format("A lighting zone of the mouse: {}.", zones));
    }
    if (is_poll_rate(a)) parts.push_back(poll_rates_text());
    if (a.multiple) parts.push_back("May be given several times.");
    // Only one closing sentence is chosen. The zone comes first because its default depends on the
    // model and a plain "Default:" would tell half of it. A default then wins over "Required.",
    // and "Optional." appears only when there is no help text either.
    if (is_zone(a)) {
        parts.push_back(fmt::format(
            "Default: \\fB{0}\\fR, or the model's first zone when the model has no \\fB{0}\\fR "
            "zone; a zone given on the command line is never replaced.",
            roff(a.default_value)));
    } else if (!a.default_value.empty()) {
        parts.push_back(fmt::format("Default: \\fB{}\\fR.", roff(a.default_value)));
    } else if (a.required) {
        parts.push_back("Required.");
    } else if (a.help.empty()) {
        parts.push_back("Optional.");
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

// ---- the sections, in page order ----------------------------------------------------------

std::string title_and_name(const ManInputs& in) {
    std::string out;
    // A roff comment, not printed on the page.
    out += fmt::format(".\\\" Generated by orlix-docgen from the orlix command-line grammar.\n");
    // Date and version come from the caller and not from the clock, so the same inputs give the
    // same title line.
    out += fmt::format(".TH ORLIX 1 {} \"orlix {}\" \"User Commands\"\n", in.date, in.version);
    // Option names and ids must stay whole when a line is broken.
    out += ".nh\n";
    out += ".SH NAME\n";
    // The form "name \- description" is what man-page indexers such as mandb read for whatis and
    // apropos.
    out += fmt::format("{} \\- {}\n", orlix::grammar::PROGRAM, roff(grammar::root().about));
    return out;
}

std::string synopsis_section(const std::vector<Node>& all) {
    std::string out;
    out += ".SH SYNOPSIS\n";
    for (const Node& n : all) {
        if (n.path.empty()) continue;
        // A command that only leads to its subcommands has no entry of its own; the subcommands
        // have theirs, as nodes of the same list.
        if (!n.command->subcommands.empty() && !subcommand_optional(*n.command)) continue;
        out += roff_synopsis(n);
    }
    // `help` and the two flags are written by hand, as the loop above makes entries from commands
    // of the grammar only.
    out += fmt::format(".SY {}\n.B help\n.RI [ COMMAND ]...\n.YS\n", orlix::grammar::PROGRAM);
    out += fmt::format(".SY {}\n.BR \\-h \" | \" \\-\\-help\n.YS\n", orlix::grammar::PROGRAM);
    out += fmt::format(".SY {}\n.BR \\-V \" | \" \\-\\-version\n.YS\n", orlix::grammar::PROGRAM);
    return out;
}

std::string options_section(const std::vector<Node>& all) {
    std::string out;
    out += ".SH OPTIONS\n";
    out += "These options are accepted before the subcommand and after it, at any depth.\n";
    // Takes the first node for the top level, so nodes() must put it first and must not return an
    // empty list. The global options are described here, and `command_entry` leaves them out for
    // that reason.
    for (const Arg* a : all.front().options) {
        out += fmt::format(".TP\n{}\n{}\n", roff_option(*a), sentence(a->help));
    }
    out += fmt::format(
        ".PP\n\\fB\\-\\-version\\fR is accepted only before the subcommand. "
        "\\fB{} help\\fR [\\fICOMMAND\\fR]... prints the help of any command.\n",
        orlix::grammar::PROGRAM);
    return out;
}

/// The entry of one command: its usage, what it does, its arguments and its own options.
std::string command_entry(const Node& n, const std::vector<Node>& all) {
    std::string out;
    out += fmt::format(".SS \"{}\"\n", roff(n.path));
    std::string usage = fmt::format("\\fB{} {}\\fR", orlix::grammar::PROGRAM, roff(n.path));
    for (const Arg* a : n.options) {
        // The usage line is kept short: a flag appears in its first spelling only, and an option
        // with a value appears only when it has no short name. Options left out of the usage are
        // still described below, unless they are global.
        if (a->kind == Kind::Flag && a != &HELP_FLAG && a != &VERSION_FLAG) {
            // "\fB\-x\fR, \fB\-\-name\fR" is cut to "\fB\-x\fR". With a single name there is no
            // comma, find gives npos and substr keeps the whole text.
            usage += fmt::format(" [{}]", roff_option(*a).substr(0, roff_option(*a).find(',')));
        } else if (a->kind == Kind::Option && a->short_name == 0) {
            usage += fmt::format(" [{}]", roff_option(*a));
        }
    }
    for (const Arg* a : n.positionals) {
        usage += ' ';
        usage += roff_positional(*a);
    }
    // The brackets tell the reader that the command also runs without a subcommand.
    if (subcommand_optional(*n.command)) {
        usage += " [\\fIKIND\\fR ...]";
    } else if (!n.command->subcommands.empty()) {
        usage += " \\fIKIND\\fR ...";
    }
    out += usage + "\n.PP\n";
    if (!n.command->about.empty()) out += sentence(n.command->about) + "\n";
    if (!n.command->subcommands.empty()) {
        std::string names;
        for (const Command& sub : n.command->subcommands) {
            names += fmt::format("{}\\fB{}\\fR", names.empty() ? "" : ", ", roff(sub.name));
        }
        // "Described below" holds as long as nodes() lists the subcommands after their parent,
        // since `commands_section` keeps that order.
        out += fmt::format("\\fIKIND\\fR is one of {}; each is described below.\n", names);
    }
    for (const Arg* a : n.positionals) {
        // The tag has no brackets even for an optional argument; `argument_text` gives its default
        // or says whether it is required.
        out += fmt::format(".TP\n\\fI{}\\fR{}\n{}\n", a->value_name, a->multiple ? "..." : "",
                           argument_text(*a));
    }
    for (const Arg* a : n.options) {
        // Already covered by the OPTIONS section; without this check they would be repeated under
        // each command that lists them.
        if (a == &HELP_FLAG || a == &VERSION_FLAG || is_global(*a)) continue;
        std::string text = sentence(help_of(*a, all));
        if (is_number(*a)) {
            // The blank is added only after a help text, so that a range on its own does not start
            // the line with one.
            text += fmt::format("{}{}", text.empty() ? "" : " ", number_range(*a));
        }
        out += fmt::format(".TP\n{}\n{}\n", roff_option(*a), text);
    }
    return out;
}

std::string commands_section(const std::vector<Node>& all) {
    std::string out = ".SH COMMANDS\n";
    for (const Node& n : all) {
        // The top level has an empty path, and its options are in the OPTIONS section.
        if (n.path.empty()) continue;
        out += command_entry(n, all);
    }
    return out;
}

std::string environment_section() {
    std::string out;
    out += ".SH ENVIRONMENT\n";
    // The descriptions are roff already and are printed as they stand, so hyphens and fonts are
    // marked up by hand; only the names pass through `roff`. The text is not derived from the
    // logging code: a change of targets, levels or defaults there has to be carried over here.
    const std::pair<std::string_view, std::string_view> env[] = {
        {orlix::logging::FILTER_VARIABLE,
         "Log filter, replacing the level chosen by \\fB\\-v\\fR: comma-separated directives "
         "\\fItarget\\fB=\\fIlevel\\fR or a bare \\fIlevel\\fR (\\fBoff\\fR, \\fBerror\\fR, "
         "\\fBwarn\\fR, \\fBinfo\\fR, \\fBdebug\\fR, \\fBtrace\\fR), optionally followed by "
         "\\fB/\\fIregex\\fR to keep only matching messages. Targets are \\fBorlix_cli\\fR and "
         "\\fBorlix_hid\\fR; \\fBorlix_hid=trace\\fR shows every report sent and received. "
         "Without it the filter is \\fBorlix_cli=\\fIlevel\\fB,orlix_hid=\\fIlevel\\fR with the "
         "level given by the \\fB\\-v\\fR count (\\fBwarn\\fR, \\fBinfo\\fR, \\fBdebug\\fR, "
         "\\fBtrace\\fR)."},
        {orlix::logging::STYLE_VARIABLE,
         "Colour of log records on standard error: \\fBalways\\fR, \\fBnever\\fR or "
         "\\fBauto\\fR (the default: decided by the variables below and whether standard error "
         "is a terminal)."},
        {"NO_COLOR", "When set and not empty, log records are not coloured."},
        {"CLICOLOR_FORCE",
         "When set and not empty (and \\fBNO_COLOR\\fR is not), log records are coloured even "
         "when standard error is not a terminal."},
        {"CLICOLOR", "When \\fB0\\fR, log records are not coloured."},
        {"XDG_CONFIG_HOME",
         "The directory of the profile, \\fI$XDG_CONFIG_HOME/orlix/profile.toml\\fR, when it is "
         "an absolute path."},
        {"HOME", "Without \\fBXDG_CONFIG_HOME\\fR, the profile is "
                 "\\fI$HOME/.config/orlix/profile.toml\\fR."},
    };
    for (const auto& [name, text] : env) {
        out += fmt::format(".TP\n.B {}\n{}\n", roff(name), text);
    }
    return out;
}

std::string exit_status_section() {
    std::string out;
    out += ".SH EXIT STATUS\n";
    // Kept by hand, like the variables above: a new exit status, or a new cause of status 1, has
    // to be added here to appear on the page.
    const std::pair<int, std::string_view> status[] = {
        {0, "Success, and after printing help or the version."},
        {1,
         "The command failed: no supported mouse, the mouse could not be opened or stayed busy, "
         "it went away, refused or did not support the request, or gave an answer it cannot "
         "give, a value was outside the model's limits, the udev rule could not be installed, "
         "the profile could not be read or written, or a setting of \\fBapply\\fR failed. An "
         "error report is printed on standard error."},
        {2, "Usage error: the command line does not follow the grammar above."},
    };
    for (const auto& [code, text] : status) out += fmt::format(".TP\n.B {}\n{}\n", code, text);
    return out;
}

std::string files_section() {
    std::string out;
    out += ".SH FILES\n";
    // The two rule paths come from the constants in udev_rule.hpp and are escaped here. The unit
    // and profile paths below are literals with their hyphens already escaped, and they do not
    // follow a change made elsewhere.
    out += fmt::format(".TP\n.I {}\n", roff(orlix::RULES_PATH));
    // The index in {0} lets the single argument fill both places.
    out += fmt::format(
        "The udev rule written by \\fB{0} udev install\\fR and removed by \\fB{0} udev "
        "uninstall\\fR. It tags the hidraw nodes of the supported mice with \\fBuaccess\\fR, so "
        "that the user of the active seat may open them without root.\n",
        orlix::grammar::PROGRAM);
    out += fmt::format(".TP\n.I {}\n", roff(orlix::PACKAGED_RULES_PATH));
    out += "The same rule, shipped by the orlix package.\n";
    out += ".TP\n.I ~/.config/orlix/profile.toml\n";
    out += fmt::format(
        "The profile that \\fB{0} apply\\fR reads and \\fB{0} save\\fR and "
        "\\fB\\-\\-save\\fR write; see \\fBSettings that come back\\fR.\n",
        orlix::grammar::PROGRAM);
    out += ".TP\n.I /usr/lib/systemd/user/orlix\\-apply@.service\n";
    out +=
        "The user unit that the udev rule starts for each mouse as it appears, shipped by the "
        "orlix package.\n";
    out += ".TP\n.I /usr/lib/systemd/user/orlix\\-apply.service\n";
    out += "The user unit that applies the profile at login, enabled for every user.\n";
    out += ".TP\n.I /usr/lib/systemd/system/orlix\\-resume.service\n";
    out +=
        "The system unit that, after the system resumes from a sleep, has every user's "
        "service manager start the login unit again.\n";
    // .TQ adds another tag to the same entry, so the three paths share the one description that
    // follows.
    out +=
        ".TP\n.I /etc/systemd/user/orlix\\-apply@.service\n.TQ\n"
        ".I /etc/systemd/user/orlix\\-apply.service\n.TQ\n"
        ".I /etc/systemd/system/orlix\\-resume.service\n";
    out += fmt::format(
        "The same units, written by \\fB{0} udev install\\fR where the package's are not "
        "there, running the binary that installed them; with the links that enable them in "
        "\\fIdefault.target.wants\\fR and in the \\fI.wants\\fR of suspend, hibernate, "
        "hybrid\\-sleep and suspend\\-then\\-hibernate. \\fB{0} udev uninstall\\fR removes "
        "them.\n",
        orlix::grammar::PROGRAM);
    return out;
}

}  // namespace

// The node list is built once and shared by the sections that need it. The calls below fix the
// page order, and each piece has to end in a newline, because the .SH of the next one works only
// at the start of a line.
std::string man_page(const ManInputs& in) {
    const auto all = nodes();
    std::string out = title_and_name(in);
    out += synopsis_section(all);
    out += ".SH DESCRIPTION\n" + roff_block(in.description);
    out += options_section(all);
    out += commands_section(all);
    out += lighting_man_section();
    out += environment_section();
    out += exit_status_section();
    out += files_section();
    out += ".SH EXAMPLES\n" + roff_block(in.examples);
    out += ".SH SEE ALSO\n.BR orlix\\-sim (1),\n.BR udev (7),\n.BR hidraw (4)\n";
    return out;
}

}  // namespace orlix::docgen
