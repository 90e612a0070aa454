// The bash completion: a few tables made from the grammar (subcommands, options and positional
// kinds per command path, device ids, zone names) and a fixed function that walks the command
// line through them.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "docgen.hpp"
#include "docgen_shell.hpp"
#include "docgen_view.hpp"

namespace orlix::docgen {

using grammar::Arg;

namespace {

// Copied into the script as it stands, so its braces are single, unlike those in the fmt templates
// below. It looks things up through the generated functions: _orlix_is_device and
// _orlix_takes_value answer by exit status, the others in REPLY, which the next call overwrites,
// so it is read at once. In a cluster of short options the first letter that takes a value ends
// the scan: as the last letter it makes the next word its value, otherwise the rest of the cluster
// is the value.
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
            [[ $REPLY == values:* ]] && c=${REPLY#values:} && candidates=(${c//,/ })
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

}  // namespace

// Writes the word lists and lookup functions first and BASH_WALK last. The function names, the
// REPLY convention and the words `zone` and `values:` are shared with BASH_WALK by spelling alone,
// so a change on one side needs the same change on the other.
std::string bash_completion() {
    const auto all = nodes();
    std::string out;
    out += "# bash completion for orlix                                -*- shell-script -*-\n";
    out += GENERATED_BY;
    std::vector<std::string> pairs;
    // Only the ids are kept: bash candidates are bare words, with no place for the model names.
    for (const auto& [pair, name] : device_pairs()) pairs.push_back(pair);
    // Each list is one quoted string that BASH_WALK expands unquoted to split it again, so an id
    // or a zone name must not contain a blank.
    out += fmt::format("_orlix_devices={}\n", squote(words(pairs)));
    out += fmt::format("_orlix_zones={}\n\n", squote(words(zone_names())));

    const Arg& dev = device_option();
    // Text appended as it is has single braces, text that goes through fmt::format has them
    // doubled. Moving a piece from one to the other means changing its braces.
    out += "_orlix_is_device() {\n    case $1 in\n";
    // Both spellings go into the pattern, so the device option needs a short and a long name.
    out += fmt::format("    -{}|--{}) return 0 ;;\n    esac\n    return 1\n}}\n\n", dev.short_name,
                       dev.long_name);

    // BASH_WALK asks with the whole word for a long option and with a dash and one letter for a
    // short one, so the pattern has to hold both forms.
    out += fmt::format(
        "_orlix_takes_value() {{\n    case $1 in\n    {}) return 0 ;;\n    esac\n"
        "    return 1\n}}\n\n",
        alternatives(value_options()));

    out += "# Subcommands of a command path (\"\" is the top level), in REPLY.\n";
    out += "_orlix_subcommands() {\n    case $1 in\n";
    for (const Node& n : all) {
        // A command left out here falls to the default arm and gets an empty REPLY, which
        // BASH_WALK reads as "no subcommands": the words after it then count as positional values.
        if (n.command->subcommands.empty()) continue;
        out += fmt::format("    {}) REPLY={} ;;\n", squote(n.path),
                           squote(words(subcommand_names(n))));
    }
    // The default arm clears REPLY; without it an unmatched path would keep the answer of the
    // previous lookup.
    out += "    *) REPLY='' ;;\n    esac\n}\n\n";

    out += "# Options of a command path, in REPLY.\n";
    out += "_orlix_options() {\n    case $1 in\n";
    // No node is skipped here, and the top level has its arm under the empty path.
    for (const Node& n : all) {
        out += fmt::format("    {}) REPLY={} ;;\n", squote(n.path), squote(words(option_words(n))));
    }
    out += "    *) REPLY='' ;;\n    esac\n}\n\n";

    out += "# What the positional argument at index $2 of command path $1 is, in REPLY.\n";
    out += "_orlix_positional() {\n    local -a kinds\n    case $1 in\n";
    for (const Node& n : all) {
        if (n.positionals.empty()) continue;
        // The kinds are written as bare array elements, so each must be a single shell word.
        // BASH_WALK offers the zone names for `zone` and splits `values:a,b` into a and b; for
        // other kinds it offers nothing.
        out += fmt::format("    {}) kinds=({}) ;;\n", squote(n.path), words(positional_kinds(n)));
    }
    out += "    *) kinds=() ;;\n    esac\n";
    out += "    local i=$2\n";
    out += "    case $1 in\n";
    // Without a command whose last argument repeats, the arm is left out, as a case arm with an
    // empty pattern is a syntax error.
    if (const std::string pat = multiple_value_paths(all); !pat.empty()) {
        // An index past the end is pulled back to the last kind: with two kinds, index 3 becomes
        // 1, so a repeated argument keeps getting its candidates.
        out +=
            fmt::format("    {}) ((i >= ${{#kinds[@]}})) && i=$((${{#kinds[@]}} - 1)) ;;\n", pat);
    }
    // An index past the last kind gives an empty REPLY, and so no candidates.
    out += "    esac\n    REPLY=${kinds[i]:-}\n}\n";
    out += BASH_WALK;
    return out;
}

}  // namespace orlix::docgen
