// The zsh completion: a few tables made from the grammar (subcommands and options with their
// descriptions, positional kinds per command path, device ids, zone names) and a fixed function
// that walks the command line through them.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "command_args.hpp"
#include "docgen.hpp"
#include "docgen_shell.hpp"
#include "docgen_view.hpp"

namespace orlix::docgen {

using grammar::Arg;
using grammar::Command;

namespace {

/// "name:description" for _describe, with colons in the name escaped.
std::string describe_entry(std::string_view name, std::string_view description) {
    // _describe splits an entry at its first unescaped colon, so the id 0012:00ab must become
    // 0012\:00ab before its description is added. Colons in the description need no escape.
    std::string n;
    for (char c : name) {
        if (c == ':') n += '\\';
        n += c;
    }
    return squote(n + ":" + plain(description));
}

// Replays the words before the cursor to find the command path, then offers candidates for the
// current word. expect holds an option whose value is the next word, and npos counts positionals;
// once it leaves 0, no word is read as a subcommand. In a cluster the first letter that takes a
// value ends the scan: if d takes one, -vd expects the next word, while -vdX already holds X as
// the value. After help, helpmode lets the path grow but offers only subcommands, without options
// or a second help. After -- a leading dash no longer marks an option.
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
    if [[ $REPLY == values:* ]]; then
        candidates=(${(s:,:)${REPLY#values:}})
        _describe -t values value candidates
        return
    fi
    return 1
}

_orlix "$@"
)ZSH";

}  // namespace

std::string zsh_completion() {
    const auto all = nodes();
    std::string out;
    // compinit looks for the #compdef tag on the first line of the file, so nothing may be written
    // before this.
    out += "#compdef orlix\n";
    out += "# zsh completion for orlix.\n";
    out += GENERATED_BY;

    out += "_orlix_device_entries=(\n";
    for (const auto& [pair, name] : device_pairs())
        out += "    " + describe_entry(pair, name) + "\n";
    out += ")\n";
    out += "_orlix_zone_entries=(";
    for (const auto& z : zone_names()) {
        out += ' ';
        out += squote(z);
    }
    out += " )\n";
    // The help entry stays out of the subcommand tables. The walk recognises the word help itself
    // and adds this entry only where a command has subcommands and helpmode is off.
    out += fmt::format("_orlix_help_entry={}\n\n",
                       squote(fmt::format("{}:{}", HELP_COMMAND.name, HELP_COMMAND.about)));

    const Arg& dev = device_option();
    // This goes through fmt::format, so literal shell braces are doubled; the pieces appended as
    // plain strings keep single ones.
    out += fmt::format("_orlix_is_device() {{\n    [[ $1 == -{} || $1 == --{} ]]\n}}\n\n",
                       dev.short_name, dev.long_name);
    // The test sees only the spelling, not the command path, so a spelling must not be a plain
    // flag on one command and take a value on another.
    out += fmt::format(
        "_orlix_takes_value() {{\n    case $1 in\n    ({}) return 0 ;;\n    esac\n"
        "    return 1\n}}\n\n",
        alternatives(value_options()));

    out += "# Subcommands of a command path as name:description, in reply.\n";
    out += "_orlix_subcommands() {\n    case $1 in\n";
    for (const Node& n : all) {
        // A command without subcommands falls through to the (*) branch and leaves reply empty,
        // which is how the walk knows to move on to positionals. The top level has the quoted
        // empty string as its pattern.
        if (n.command->subcommands.empty()) continue;
        out += fmt::format("    ({})\n        reply=(\n", squote(n.path));
        for (const Command& sub : n.command->subcommands) {
            // Without a description the entry is the bare name; the walk's cut at the first colon
            // then leaves it whole.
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
            // The walk passes these entries straight to _describe, so both spellings of an option
            // carry the same help, borrowed from another command when its own is empty.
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
        // The kinds go out unquoted, so zsh splits them at the blanks into one array element per
        // position.
        out += fmt::format("    ({}) kinds=({}) ;;\n", squote(n.path), words(positional_kinds(n)));
    }
    out += "    (*) kinds=() ;;\n    esac\n";
    // npos counts from 0 and zsh arrays from 1, hence the added one.
    out += "    integer i=$2+1\n";
    // Clamping makes the last kind repeat: with kinds=(zone) and $2 at 3, i is 4 and drops to 1,
    // so zone is offered again. With no such command the case is left out, as it would have no
    // pattern.
    if (const std::string pat = multiple_value_paths(all); !pat.empty())
        out += fmt::format(
            "    case $1 in\n    ({}) ((i > ${{#kinds}})) && i=${{#kinds}} ;;\n    esac\n", pat);
    // An index past the end yields an empty REPLY, and the walk then returns 1 without candidates.
    out += "    REPLY=${kinds[i]:-}\n}\n";
    // The walk goes last because its final line calls _orlix, which needs the tables and helper
    // functions above to be defined already.
    out += ZSH_WALK;
    return out;
}

}  // namespace orlix::docgen
