// Writes the orlix(1) manual page and the bash, zsh and fish completions from the very grammar
// table the parser uses, so that none of them can drift from what the program accepts, and the
// udev rule of the package from the very function `orlix udev install` uses.
//
//   orlix-docgen --version V --date YYYY-MM-DD --description FILE --examples FILE
//                [--man OUT] [--bash OUT] [--zsh OUT] [--fish OUT] [--udev-rule OUT]
//
// The description and examples are hand-written roff kept next to this file; everything else
// (synopsis, commands, arguments, defaults, options, device ids, zone names) comes from the
// grammar and the catalogue.

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "grammar.hpp"
#include "logging.hpp"
#include "orlix/hid/catalogue.hpp"
#include "udev_rule.hpp"

namespace {

using orlix::grammar::Arg;
using orlix::grammar::Command;
using orlix::grammar::Kind;
using orlix::grammar::Type;

// The parser adds these two to every command (version only at the top); they are not part of
// the grammar table, so they are repeated here with the parser's texts.
constexpr Arg HELP_FLAG{
    .id = "help", .kind = Kind::Flag, .short_name = 'h', .long_name = "help", .help = "Print help"};
constexpr Arg VERSION_FLAG{.id = "version",
                           .kind = Kind::Flag,
                           .short_name = 'V',
                           .long_name = "version",
                           .help = "Print version"};
constexpr std::string_view HELP_NAME = "help";

// ---- the grammar as the documents see it --------------------------------------------------

/// One command of the tree with its full path below the program ("effect static").
struct Node {
    const Command* command;
    std::string path;
    std::vector<const Arg*> positionals;
    std::vector<const Arg*> options;  ///< own, then global, then help (and version at the top)
};

std::vector<Node> nodes() {
    std::vector<Node> out;
    auto visit = [&](auto& self, const Command& c, const std::string& path) -> void {
        Node n{&c, path, {}, {}};
        for (const Arg& a : c.args) {
            (a.kind == Kind::Positional ? n.positionals : n.options).push_back(&a);
        }
        for (const Arg& a : orlix::grammar::globals()) n.options.push_back(&a);
        n.options.push_back(&HELP_FLAG);
        if (path.empty()) n.options.push_back(&VERSION_FLAG);
        out.push_back(std::move(n));
        for (const Command& sub : c.subcommands) {
            self(self, sub,
                 path.empty() ? std::string(sub.name) : path + " " + std::string(sub.name));
        }
    };
    visit(visit, orlix::grammar::root(), "");
    return out;
}

bool takes_value(const Arg& a) {
    return a.kind == Kind::Option;
}

/// The option's help, or that of an option with the same name elsewhere in the tree: the same
/// flag on sibling commands (udev install and uninstall's --yes) has its text only once.
std::string_view help_of(const Arg& a, const std::vector<Node>& all) {
    if (!a.help.empty()) return a.help;
    for (const Node& n : all) {
        for (const Arg* other : n.options) {
            if (other->id == a.id && other->kind == a.kind && !other->help.empty())
                return other->help;
        }
    }
    return {};
}

std::string max_of(Type t) {
    switch (t) {
        case Type::U8:
            return "255";
        case Type::U16:
            return "65535";
        case Type::Text:
            break;
    }
    return "";
}

/// Every VID:PID of the catalogue once, in catalogue order, with the first model's name.
std::vector<std::pair<std::string, std::string>> device_pairs() {
    std::vector<std::pair<std::string, std::string>> out;
    std::set<std::string> seen;
    for (const auto& spec : orlix::hid::catalogue()) {
        std::string pair = fmt::format("{:04x}:{:04x}", spec.vid, spec.pid);
        if (seen.insert(pair).second) out.emplace_back(pair, std::string(spec.name));
    }
    return out;
}

/// Zone names the catalogue knows, lower case, in order of first appearance.
std::vector<std::string> zone_names() {
    std::vector<std::string> out;
    for (const auto& spec : orlix::hid::catalogue()) {
        if (!spec.lighting) continue;
        for (const auto& z : spec.lighting->zones) {
            std::string name(z.name);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
        }
    }
    return out;
}

bool is_zone(const Arg& a) {
    return a.id == "zone";
}

bool is_poll_rate(const Arg& a) {
    return a.id == "hz";
}

// ---- roff ---------------------------------------------------------------------------------

/// Text for roff: escapes, and `quoted` spans in bold, as the help texts mark literal input.
std::string roff(std::string_view text) {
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
            case '`':
                out += bold ? "\\fR" : "\\fB";
                bold = !bold;
                break;
            default:
                out += c;
        }
    }
    if (bold) out += "\\fR";
    // A line may not begin with a control character.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string sentence(std::string_view text) {
    std::string s = roff(text);
    if (!s.empty() && s.back() != '.') s += '.';
    return s;
}

std::string roff_positional(const Arg& a) {
    std::string s = a.required ? fmt::format("\\fI{}\\fR", a.value_name)
                               : fmt::format("[\\fI{}\\fR]", a.value_name);
    if (a.multiple) s += "...";
    return s;
}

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
    std::string s = fmt::format(".SY {}\n", orlix::grammar::PROGRAM);
    if (!n.path.empty()) s += fmt::format(".B {}\n", roff(n.path));
    s += ".RI [ OPTIONS ]\n";
    std::string rest;
    for (const Arg* a : n.positionals) rest += roff_positional(*a) + " ";
    if (!rest.empty()) {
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
        if (i > 0) out += i + 1 == items.size() ? fmt::format(" {} ", last) : ", ";
        out += items[i];
    }
    return out;
}

/// The polling rates of the catalogue's models, one clause per distinct rate list: the list
/// most models share first, then the others with the models that have them.
std::string poll_rates_text() {
    std::vector<std::pair<std::vector<std::uint16_t>, std::vector<std::string>>> groups;
    for (const auto& spec : orlix::hid::catalogue()) {
        if (!spec.polling) continue;
        std::vector<std::uint16_t> rates(spec.polling->rates.begin(), spec.polling->rates.end());
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == rates; });
        if (group == groups.end()) group = groups.insert(groups.end(), {rates, {}});
        group->second.push_back(roff(spec.name));
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return a.second.size() > b.second.size();
    });
    std::string out = "Rates by model:";
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& [rates, names] = groups[i];
        std::vector<std::string> shown;
        for (const std::uint16_t hz : rates) shown.push_back(fmt::format("\\fB{}\\fR", hz));
        out += fmt::format("{} {} on {}", i == 0 ? "" : ";", word_list(shown, "or"),
                           i == 0 ? "most models" : word_list(names, "and"));
    }
    return out + ".";
}

std::string argument_text(const Arg& a) {
    std::vector<std::string> parts;
    if (!a.help.empty()) parts.push_back(sentence(a.help));
    if (a.type != Type::Text)
        parts.push_back(fmt::format("A number from 0 to {}.", max_of(a.type)));
    if (is_zone(a)) {
        std::string zones;
        for (const auto& z : zone_names())
            zones += (zones.empty() ? "" : ", ") + fmt::format("\\fB{}\\fR", z);
        parts.push_back(fmt::format("A lighting zone of the mouse: {}.", zones));
    }
    if (is_poll_rate(a)) parts.push_back(poll_rates_text());
    if (a.multiple) parts.push_back("May be given several times.");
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

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(fmt::format("cannot read {}", path));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ManInputs {
    std::string version;
    std::string date;
    std::string description;
    std::string examples;
};

std::string man_page(const ManInputs& in) {
    const auto all = nodes();
    const Command& root = orlix::grammar::root();
    std::string out;
    out += fmt::format(".\\\" Generated by orlix-docgen from the orlix command-line grammar.\n");
    out += fmt::format(".TH ORLIX 1 {} \"orlix {}\" \"User Commands\"\n", in.date, in.version);
    // Option names and ids must stay whole when a line is broken.
    out += ".nh\n";
    out += ".SH NAME\n";
    out += fmt::format("{} \\- {}\n", orlix::grammar::PROGRAM, roff(root.about));

    out += ".SH SYNOPSIS\n";
    for (const Node& n : all) {
        if (n.path.empty() || !n.command->subcommands.empty()) continue;
        out += roff_synopsis(n);
    }
    out += fmt::format(".SY {}\n.B help\n.RI [ COMMAND ]...\n.YS\n", orlix::grammar::PROGRAM);
    out += fmt::format(".SY {}\n.BR \\-h \" | \" \\-\\-help\n.YS\n", orlix::grammar::PROGRAM);
    out += fmt::format(".SY {}\n.BR \\-V \" | \" \\-\\-version\n.YS\n", orlix::grammar::PROGRAM);

    out += ".SH DESCRIPTION\n";
    out += in.description;
    if (!in.description.empty() && in.description.back() != '\n') out += '\n';

    out += ".SH OPTIONS\n";
    out += "These options are accepted before the subcommand and after it, at any depth.\n";
    for (const Arg* a : all.front().options) {
        out += fmt::format(".TP\n{}\n{}\n", roff_option(*a), sentence(a->help));
    }
    out += fmt::format(
        ".PP\n\\fB\\-\\-version\\fR is accepted only before the subcommand. "
        "\\fB{} help\\fR [\\fICOMMAND\\fR]... prints the help of any command.\n",
        orlix::grammar::PROGRAM);

    out += ".SH COMMANDS\n";
    for (const Node& n : all) {
        if (n.path.empty()) continue;
        out += fmt::format(".SS \"{}\"\n", roff(n.path));
        std::string usage = fmt::format("\\fB{} {}\\fR", orlix::grammar::PROGRAM, roff(n.path));
        for (const Arg* a : n.options) {
            if (a->kind == Kind::Flag && a != &HELP_FLAG && a != &VERSION_FLAG) {
                usage += fmt::format(" [{}]", roff_option(*a).substr(0, roff_option(*a).find(',')));
            } else if (a->kind == Kind::Option && a->short_name == 0) {
                usage += fmt::format(" [{}]", roff_option(*a));
            }
        }
        for (const Arg* a : n.positionals) usage += " " + roff_positional(*a);
        if (!n.command->subcommands.empty()) usage += " \\fIKIND\\fR ...";
        out += usage + "\n.PP\n";
        if (!n.command->about.empty()) out += sentence(n.command->about) + "\n";
        if (!n.command->subcommands.empty()) {
            std::string names;
            for (const Command& sub : n.command->subcommands) {
                names += fmt::format("{}\\fB{}\\fR", names.empty() ? "" : ", ", roff(sub.name));
            }
            out += fmt::format("\\fIKIND\\fR is one of {}; each is described below.\n", names);
        }
        for (const Arg* a : n.positionals) {
            out += fmt::format(".TP\n\\fI{}\\fR{}\n{}\n", a->value_name, a->multiple ? "..." : "",
                               argument_text(*a));
        }
        for (const Arg* a : n.options) {
            if (a == &HELP_FLAG || a == &VERSION_FLAG) continue;
            const auto globals = orlix::grammar::globals();
            if (std::any_of(globals.begin(), globals.end(), [&](const Arg& g) { return &g == a; }))
                continue;
            std::string text = sentence(help_of(*a, all));
            if (a->type != Type::Text) {
                text += fmt::format("{}A number from 0 to {}.", text.empty() ? "" : " ",
                                    max_of(a->type));
            }
            out += fmt::format(".TP\n{}\n{}\n", roff_option(*a), text);
        }
    }

    out += ".SH ENVIRONMENT\n";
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
    };
    for (const auto& [name, text] : env) {
        out += fmt::format(".TP\n.B {}\n{}\n", roff(name), text);
    }

    out += ".SH EXIT STATUS\n";
    const std::pair<int, std::string_view> status[] = {
        {0, "Success, and after printing help or the version."},
        {1,
         "The command failed: no supported mouse, the mouse could not be opened, it refused "
         "or did not support the request, a value was outside the model's limits, or the udev "
         "rule could not be installed. An error report is printed on standard error."},
        {2, "Usage error: the command line does not follow the grammar above."},
    };
    for (const auto& [code, text] : status) out += fmt::format(".TP\n.B {}\n{}\n", code, text);

    out += ".SH FILES\n";
    out += fmt::format(".TP\n.I {}\n", roff(orlix::RULES_PATH));
    out += fmt::format(
        "The udev rule written by \\fB{0} udev install\\fR and removed by \\fB{0} udev "
        "uninstall\\fR. It tags the hidraw nodes of the supported mice with \\fBuaccess\\fR, so "
        "that the user of the active seat may open them without root.\n",
        orlix::grammar::PROGRAM);
    out += fmt::format(".TP\n.I {}\n", roff(orlix::PACKAGED_RULES_PATH));
    out += "The same rule, shipped by the orlix package.\n";

    out += ".SH EXAMPLES\n";
    out += in.examples;
    if (!in.examples.empty() && in.examples.back() != '\n') out += '\n';

    out += ".SH SEE ALSO\n.BR orlix\\-sim (1),\n.BR udev (7),\n.BR hidraw (4)\n";
    return out;
}

// ---- shell quoting ------------------------------------------------------------------------

/// A single-quoted word for bash, zsh and fish (fish also needs backslashes escaped).
std::string squote(std::string_view s, bool fish = false) {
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

/// Help text without the markup of literal input.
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

std::vector<std::string> option_words(const Node& n) {
    std::vector<std::string> out;
    for (const Arg* a : n.options) {
        if (a->short_name != 0) out.push_back(fmt::format("-{}", a->short_name));
        if (!a->long_name.empty()) out.push_back(fmt::format("--{}", a->long_name));
    }
    return out;
}

/// Every option spelling that takes a value, at any level.
std::vector<std::string> value_options() {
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

/// The option of the device ids: the global option whose value name is VID:PID.
const Arg& device_option() {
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

/// "zone" for a zone position, "" for any other, per position index; the last entry repeats
/// when the last positional takes several values.
std::vector<std::string> positional_kinds(const Node& n) {
    std::vector<std::string> out;
    for (const Arg* a : n.positionals) out.emplace_back(is_zone(*a) ? "zone" : "-");
    return out;
}

bool last_is_multiple(const Node& n) {
    return !n.positionals.empty() && n.positionals.back()->multiple;
}

// ---- bash ---------------------------------------------------------------------------------

constexpr std::string_view BASH_WALK = R"BASH(
# Merges the words that bash split at ':' and '=' (1532:00a3, --device=...), walks the words
# before the cursor through the command tree, and offers what fits the current one.
_orlix() {
    local -a words=()
    local i w cword=0
    for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
        w=${COMP_WORDS[i]}
        if ((i > 0)) && [[ $w == [:=] || (-n $w && ${COMP_WORDS[i - 1]} == [:=]) ]]; then
            words[${#words[@]} - 1]+=$w
        else
            words+=("$w")
        fi
        ((i == COMP_CWORD)) && cword=$((${#words[@]} - 1))
    done
    ((COMP_CWORD >= ${#COMP_WORDS[@]})) && cword=${#words[@]} && words+=("")

    local cur=${words[cword]} path='' npos=0 helpmode=0 dashdash=0 expect='' j
    for ((i = 1; i < cword; i++)); do
        w=${words[i]}
        if [[ -n $expect ]]; then
            expect=''
            continue
        fi
        if ((!dashdash)); then
            case $w in
            --) dashdash=1; continue ;;
            --*=*) continue ;;
            --*)
                _orlix_takes_value "$w" && expect=$w
                continue
                ;;
            -?*)
                for ((j = 1; j < ${#w}; j++)); do
                    if _orlix_takes_value "-${w:j:1}"; then
                        ((j == ${#w} - 1)) && expect="-${w:j:1}"
                        break
                    fi
                done
                continue
                ;;
            esac
        fi
        _orlix_subcommands "$path"
        if ((npos == 0)) && [[ -n $REPLY && " $REPLY " == *" $w "* ]]; then
            path=${path:+$path }$w
        elif ((npos == 0 && !helpmode)) && [[ -n $REPLY && $w == help ]]; then
            helpmode=1
        else
            npos=$((npos + 1))
        fi
    done

    local -a candidates=()
    local c
    if [[ -n $expect ]]; then
        _orlix_is_device "$expect" && candidates=($_orlix_devices)
    elif ((!dashdash)) && [[ $cur == --*=* ]]; then
        if _orlix_is_device "${cur%%=*}"; then
            for c in $_orlix_devices; do candidates+=("${cur%%=*}=$c"); done
        fi
    elif ((!dashdash && !helpmode)) && [[ $cur == -* ]]; then
        _orlix_options "$path"
        candidates=($REPLY)
    else
        _orlix_subcommands "$path"
        if [[ -n $REPLY ]] && ((npos == 0)); then
            candidates=($REPLY)
            ((helpmode)) || candidates+=(help)
        elif ((!helpmode)); then
            _orlix_positional "$path" "$npos"
            [[ $REPLY == zone ]] && candidates=($_orlix_zones)
        fi
    fi

    # Readline replaces only the text after the last word-break character of the word, so
    # where ':' or '=' still breaks words the candidates lose what comes before it (as
    # bash-completion's __ltrim_colon_completions does).
    local breaks='' cut=0 tail
    [[ $COMP_WORDBREAKS == *:* ]] && breaks+=':'
    [[ $COMP_WORDBREAKS == *=* ]] && breaks+='='
    if [[ -n $breaks && $cur == *["$breaks"]* ]]; then
        tail=${cur##*["$breaks"]}
        cut=$((${#cur} - ${#tail}))
    fi
    COMPREPLY=()
    for c in "${candidates[@]}"; do
        [[ $c == "$cur"* ]] && COMPREPLY+=("${c:cut}")
    done
    return 0
}
complete -F _orlix orlix

# Device ids are VID:PID words. With ':' among the word breaks, readline completes and lists
# only the part after the colon (0013 0034 ...), which names no device; without it, the ids
# are completed and listed whole. bash-completion recommends taking ':' out of the breaks for
# this, and its helpers (and the completions built on them) handle both settings.
COMP_WORDBREAKS=${COMP_WORDBREAKS//:/}
)BASH";

std::string bash_completion() {
    const auto all = nodes();
    std::string out;
    out += "# bash completion for orlix                                -*- shell-script -*-\n";
    out +=
        "# Generated by orlix-docgen from the orlix command-line grammar and device catalogue.\n\n";
    std::vector<std::string> pairs;
    for (const auto& [pair, name] : device_pairs()) pairs.push_back(pair);
    out += fmt::format("_orlix_devices={}\n", squote(words(pairs)));
    out += fmt::format("_orlix_zones={}\n\n", squote(words(zone_names())));

    const Arg& dev = device_option();
    out += "_orlix_is_device() {\n    case $1 in\n";
    out += fmt::format("    -{}|--{}) return 0 ;;\n    esac\n    return 1\n}}\n\n", dev.short_name,
                       dev.long_name);

    std::string value_opts;
    for (const auto& o : value_options()) value_opts += (value_opts.empty() ? "" : "|") + o;
    out += fmt::format(
        "_orlix_takes_value() {{\n    case $1 in\n    {}) return 0 ;;\n    esac\n"
        "    return 1\n}}\n\n",
        value_opts);

    out += "# Subcommands of a command path (\"\" is the top level), in REPLY.\n";
    out += "_orlix_subcommands() {\n    case $1 in\n";
    for (const Node& n : all) {
        if (n.command->subcommands.empty()) continue;
        out += fmt::format("    {}) REPLY={} ;;\n", squote(n.path),
                           squote(words(subcommand_names(n))));
    }
    out += "    *) REPLY='' ;;\n    esac\n}\n\n";

    out += "# Options of a command path, in REPLY.\n";
    out += "_orlix_options() {\n    case $1 in\n";
    for (const Node& n : all) {
        out += fmt::format("    {}) REPLY={} ;;\n", squote(n.path), squote(words(option_words(n))));
    }
    out += "    *) REPLY='' ;;\n    esac\n}\n\n";

    out += "# What the positional argument at index $2 of command path $1 is, in REPLY.\n";
    out += "_orlix_positional() {\n    local -a kinds\n    case $1 in\n";
    for (const Node& n : all) {
        if (n.positionals.empty()) continue;
        out += fmt::format("    {}) kinds=({}) ;;\n", squote(n.path), words(positional_kinds(n)));
    }
    out += "    *) kinds=() ;;\n    esac\n";
    out += "    local i=$2\n";
    out += "    case $1 in\n";
    std::vector<std::string> multi;
    for (const Node& n : all) {
        if (last_is_multiple(n)) multi.push_back(squote(n.path));
    }
    if (!multi.empty()) {
        std::string pat;
        for (const auto& m : multi) pat += (pat.empty() ? "" : "|") + m;
        out +=
            fmt::format("    {}) ((i >= ${{#kinds[@]}})) && i=$((${{#kinds[@]}} - 1)) ;;\n", pat);
    }
    out += "    esac\n    REPLY=${kinds[i]:-}\n}\n";
    out += BASH_WALK;
    return out;
}

// ---- zsh ----------------------------------------------------------------------------------

/// "name:description" for _describe, with colons in the name escaped.
std::string describe_entry(std::string_view name, std::string_view description) {
    std::string n;
    for (char c : name) {
        if (c == ':') n += '\\';
        n += c;
    }
    return squote(n + ":" + plain(description));
}

constexpr std::string_view ZSH_WALK = R"ZSH(
_orlix() {
    emulate -L zsh
    local path='' w expect='' j
    integer npos=0 helpmode=0 dashdash=0 i
    local -a names candidates
    for ((i = 2; i < CURRENT; i++)); do
        w=${words[i]}
        if [[ -n $expect ]]; then
            expect=''
            continue
        fi
        if ((!dashdash)); then
            case $w in
            (--) dashdash=1; continue ;;
            (--*=*) continue ;;
            (--*)
                _orlix_takes_value $w && expect=$w
                continue
                ;;
            (-?*)
                for ((j = 2; j <= ${#w}; j++)); do
                    if _orlix_takes_value "-${w[j]}"; then
                        ((j == ${#w})) && expect="-${w[j]}"
                        break
                    fi
                done
                continue
                ;;
            esac
        fi
        _orlix_subcommands $path
        names=(${reply%%:*})
        if ((npos == 0)) && ((${names[(Ie)$w]})); then
            path=${path:+$path }$w
        elif ((npos == 0 && !helpmode)) && ((${#reply})) && [[ $w == help ]]; then
            helpmode=1
        else
            npos=$((npos + 1))
        fi
    done

    local cur=${words[CURRENT]}
    if [[ -n $expect ]]; then
        _orlix_is_device $expect && _describe -t devices 'device (VID:PID)' _orlix_device_entries
        return
    fi
    if ((!dashdash)) && [[ $cur == --*=* ]]; then
        if _orlix_is_device ${cur%%=*}; then
            compset -P '*='
            _describe -t devices 'device (VID:PID)' _orlix_device_entries
        fi
        return
    fi
    if ((!dashdash && !helpmode)) && [[ $cur == -* ]]; then
        _orlix_options $path
        candidates=("${reply[@]}")
        _describe -t options option candidates
        return
    fi
    _orlix_subcommands $path
    if ((${#reply})) && ((npos == 0)); then
        candidates=("${reply[@]}")
        ((helpmode)) || candidates+=("$_orlix_help_entry")
        _describe -t commands 'orlix command' candidates
        return
    fi
    ((helpmode)) && return 1
    _orlix_positional $path $npos
    if [[ $REPLY == zone ]]; then
        _describe -t zones zone _orlix_zone_entries
        return
    fi
    return 1
}

_orlix "$@"
)ZSH";

std::string zsh_completion() {
    const auto all = nodes();
    std::string out;
    out += "#compdef orlix\n";
    out += "# zsh completion for orlix.\n";
    out +=
        "# Generated by orlix-docgen from the orlix command-line grammar and device catalogue.\n\n";

    out += "_orlix_device_entries=(\n";
    for (const auto& [pair, name] : device_pairs())
        out += "    " + describe_entry(pair, name) + "\n";
    out += ")\n";
    out += "_orlix_zone_entries=(";
    for (const auto& z : zone_names()) out += " " + squote(z);
    out += " )\n";
    out += fmt::format("_orlix_help_entry={}\n\n",
                       squote(fmt::format("{}:{}", HELP_NAME, orlix::grammar::HELP_ABOUT)));

    const Arg& dev = device_option();
    out += fmt::format("_orlix_is_device() {{\n    [[ $1 == -{} || $1 == --{} ]]\n}}\n\n",
                       dev.short_name, dev.long_name);
    std::string value_opts;
    for (const auto& o : value_options()) value_opts += (value_opts.empty() ? "" : "|") + o;
    out += fmt::format(
        "_orlix_takes_value() {{\n    case $1 in\n    ({}) return 0 ;;\n    esac\n"
        "    return 1\n}}\n\n",
        value_opts);

    out += "# Subcommands of a command path as name:description, in reply.\n";
    out += "_orlix_subcommands() {\n    case $1 in\n";
    for (const Node& n : all) {
        if (n.command->subcommands.empty()) continue;
        out += fmt::format("    ({})\n        reply=(\n", squote(n.path));
        for (const Command& sub : n.command->subcommands) {
            out += "            " +
                   (sub.about.empty() ? squote(sub.name) : describe_entry(sub.name, sub.about)) +
                   "\n";
        }
        out += "        ) ;;\n";
    }
    out += "    (*) reply=() ;;\n    esac\n}\n\n";

    out += "# Options of a command path as name:description, in reply.\n";
    out += "_orlix_options() {\n    case $1 in\n";
    for (const Node& n : all) {
        out += fmt::format("    ({})\n        reply=(\n", squote(n.path));
        for (const Arg* a : n.options) {
            const std::string help(help_of(*a, all));
            if (a->short_name != 0)
                out +=
                    "            " + describe_entry(fmt::format("-{}", a->short_name), help) + "\n";
            if (!a->long_name.empty())
                out +=
                    "            " + describe_entry(fmt::format("--{}", a->long_name), help) + "\n";
        }
        out += "        ) ;;\n";
    }
    out += "    (*) reply=() ;;\n    esac\n}\n\n";

    out += "# What the positional argument at index $2 of command path $1 is, in REPLY.\n";
    out += "_orlix_positional() {\n    local -a kinds\n    case $1 in\n";
    for (const Node& n : all) {
        if (n.positionals.empty()) continue;
        out += fmt::format("    ({}) kinds=({}) ;;\n", squote(n.path), words(positional_kinds(n)));
    }
    out += "    (*) kinds=() ;;\n    esac\n";
    out += "    integer i=$2+1\n";
    std::string pat;
    for (const Node& n : all) {
        if (last_is_multiple(n)) pat += (pat.empty() ? "" : "|") + squote(n.path);
    }
    if (!pat.empty())
        out += fmt::format(
            "    case $1 in\n    ({}) ((i > ${{#kinds}})) && i=${{#kinds}} ;;\n    esac\n", pat);
    out += "    REPLY=${kinds[i]:-}\n}\n";
    out += ZSH_WALK;
    return out;
}

// ---- fish ---------------------------------------------------------------------------------

constexpr std::string_view FISH_WALK = R"FISH(
# Walks the words before the cursor through the command tree: sets the command path, the
# number of positional values at that level, whether `help` was given, and whether the next
# word is the value of an option.
function __orlix_walk
    set -g __orlix_path ''
    set -g __orlix_npos 0
    set -g __orlix_helpmode 0
    set -l expect 0
    set -l dashdash 0
    set -l tokens (commandline -opc)
    set -e tokens[1]
    for w in $tokens
        if test $expect = 1
            set expect 0
            continue
        end
        if test $dashdash = 0
            switch $w
                case --
                    set dashdash 1
                    continue
                case '--*=*'
                    continue
                case '--*'
                    contains -- $w $__orlix_value_options; and set expect 1
                    continue
                case '-?*'
                    set -l letters (string split '' -- (string sub -s 2 -- $w))
                    for j in (seq (count $letters))
                        if contains -- -$letters[$j] $__orlix_value_options
                            test $j = (count $letters); and set expect 1
                            break
                        end
                    end
                    continue
            end
        end
        set -l subs (__orlix_subcommands $__orlix_path)
        if test $__orlix_npos = 0; and contains -- $w $subs
            set __orlix_path (string trim -- "$__orlix_path $w")
        else if test $__orlix_npos = 0 -a $__orlix_helpmode = 0 -a (count $subs) -gt 0 -a "$w" = help
            set __orlix_helpmode 1
        else
            set __orlix_npos (math $__orlix_npos + 1)
        end
    end
end

# True where a subcommand of PATH may come next.
function __orlix_wants_subcommand -a path
    __orlix_walk
    test "$__orlix_path" = "$path" -a $__orlix_npos = 0
end

function __orlix_wants_help -a path
    __orlix_wants_subcommand $path; and test $__orlix_helpmode = 0
end

# True where the options of PATH apply.
function __orlix_at -a path
    __orlix_walk
    test "$__orlix_path" = "$path" -a $__orlix_helpmode = 0
end

function __orlix_wants_zone
    __orlix_walk
    test $__orlix_helpmode = 0; and test (__orlix_positional "$__orlix_path" $__orlix_npos) = zone
end

complete -c orlix -f
)FISH";

std::string fish_completion() {
    const auto all = nodes();
    std::string out;
    out += "# fish completion for orlix.\n";
    out +=
        "# Generated by orlix-docgen from the orlix command-line grammar and device catalogue.\n\n";
    out += "set -g __orlix_value_options --";
    for (const auto& o : value_options()) out += " " + squote(o, true);
    out += "\n\n";

    out += "function __orlix_subcommands -a path\n    switch \"$path\"\n";
    for (const Node& n : all) {
        if (n.command->subcommands.empty()) continue;
        out += fmt::format("        case {}\n            printf '%s\\n' {}\n", squote(n.path, true),
                           words(subcommand_names(n)));
    }
    out += "    end\nend\n\n";

    out += "function __orlix_positional -a path index\n    set -l kinds\n    switch \"$path\"\n";
    for (const Node& n : all) {
        if (n.positionals.empty()) continue;
        out += fmt::format("        case {}\n            set kinds {}\n", squote(n.path, true),
                           words(positional_kinds(n)));
        if (last_is_multiple(n)) {
            out +=
                "            test $index -ge (count $kinds); and set index (math (count $kinds) - "
                "1)\n";
        }
    }
    out += "    end\n    set -l i (math $index + 1)\n";
    out += "    test $i -le (count $kinds); and echo $kinds[$i]; or echo -\nend\n";
    out += FISH_WALK;

    out += "\n# Subcommands.\n";
    for (const Node& n : all) {
        if (n.command->subcommands.empty()) continue;
        for (const Command& sub : n.command->subcommands) {
            out += fmt::format("complete -c orlix -n {} -a {}",
                               squote("__orlix_wants_subcommand " + squote(n.path, true), true),
                               squote(sub.name, true));
            if (!sub.about.empty()) out += " -d " + squote(plain(sub.about), true);
            out += "\n";
        }
        out += fmt::format("complete -c orlix -n {} -a {} -d {}\n",
                           squote("__orlix_wants_help " + squote(n.path, true), true),
                           squote(HELP_NAME, true), squote(orlix::grammar::HELP_ABOUT, true));
    }

    out += "\n# Options.\n";
    const auto globals = orlix::grammar::globals();
    const Arg& dev = device_option();
    std::set<const Arg*> done;
    for (const Node& n : all) {
        for (const Arg* a : n.options) {
            const bool global =
                a == &HELP_FLAG ||
                std::any_of(globals.begin(), globals.end(), [&](const Arg& g) { return &g == a; });
            if (global && !done.insert(a).second) continue;
            std::string line = "complete -c orlix";
            if (!global) line += " -n " + squote("__orlix_at " + squote(n.path, true), true);
            if (a == &VERSION_FLAG) line += " -n " + squote("__orlix_at ''", true);
            if (a->short_name != 0) line += fmt::format(" -s {}", a->short_name);
            if (!a->long_name.empty()) line += fmt::format(" -l {}", a->long_name);
            if (takes_value(*a)) line += " -x";
            if (a == &dev) line += " -a '(__orlix_devices)'";
            if (const auto help = help_of(*a, all); !help.empty()) {
                line += " -d " + squote(plain(help), true);
            }
            out += line + "\n";
        }
    }

    out += "\n# Device ids with the model names, and zone names.\n";
    out += "function __orlix_devices\n    printf '%s\\t%s\\n' \\\n";
    const auto pairs = device_pairs();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        out += fmt::format("        {} {}{}\n", pairs[i].first, squote(pairs[i].second, true),
                           i + 1 < pairs.size() ? " \\" : "");
    }
    out += "end\n";
    out += fmt::format("complete -c orlix -n __orlix_wants_zone -a {}\n",
                       squote(words(zone_names()), true));
    return out;
}

// ---- main ---------------------------------------------------------------------------------

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error(fmt::format("cannot write {}", path));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::map<std::string, std::string> opt;
        for (int i = 1; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
        if (argc % 2 == 0) throw std::runtime_error("options come in pairs: --NAME VALUE");
        auto need = [&](const char* name) {
            auto it = opt.find(name);
            if (it == opt.end()) throw std::runtime_error(fmt::format("missing {}", name));
            return it->second;
        };
        if (opt.contains("--man")) {
            const ManInputs in{need("--version"), need("--date"), read_file(need("--description")),
                               read_file(need("--examples"))};
            write_file(opt["--man"], man_page(in));
        }
        if (opt.contains("--bash")) write_file(opt["--bash"], bash_completion());
        if (opt.contains("--zsh")) write_file(opt["--zsh"], zsh_completion());
        if (opt.contains("--fish")) write_file(opt["--fish"], fish_completion());
        // The package's rule is the very text `orlix udev install` writes.
        if (opt.contains("--udev-rule")) write_file(opt["--udev-rule"], orlix::rule_body());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlix-docgen: %s\n", e.what());
        return 1;
    }
}
