// The fish completion: helper functions made from the grammar, a fixed function that walks the
// command line, and one `complete` line per subcommand and option.

#include <fmt/format.h>

#include <algorithm>
#include <set>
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

// Fish evaluates the conditions and candidate functions separately, so each of them runs
// __orlix_walk first, directly or through __orlix_wants_subcommand. The walk resets the global
// path, position and help mode before it reads the command line, which lets them run in any order.
// __orlix_wants_help tests the help mode only after __orlix_wants_subcommand, whose walk has just
// set it. The closing `complete -c orlix -f` turns file names off as candidates.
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

# The words a choice at the cursor accepts, one per line.
function __orlix_values
    __orlix_walk
    test $__orlix_helpmode = 0; or return
    set -l kind (__orlix_positional "$__orlix_path" $__orlix_npos)
    string match -q 'values:*' -- $kind; and string split , -- (string replace values: '' -- $kind)
end

complete -c orlix -f
)FISH";

}  // namespace

// Writes the lookup functions, then FISH_WALK, then the `complete` lines that use both. The lookup
// functions answer by printing, and their callers capture the output, so one value per line is
// part of the contract.
std::string fish_completion() {
    const auto all = nodes();
    std::string out;
    out += "# fish completion for orlix.\n";
    out += GENERATED_BY;
    // The `--` ends the options of `set` itself; the values that follow begin with dashes and
    // would otherwise be read as options.
    out += "set -g __orlix_value_options --";
    for (const auto& o : value_options()) {
        out += ' ';
        out += squote(o, true);
    }
    out += "\n\n";

    out += "function __orlix_subcommands -a path\n    switch \"$path\"\n";
    for (const Node& n : all) {
        // A path without an arm prints nothing, so the walk counts zero subcommands and takes the
        // next words as positional values, `help` included.
        if (n.command->subcommands.empty()) continue;
        // The doubled backslash leaves `\n` in the script for the shell's printf, which repeats
        // its format for each argument and so prints one name per line. The names are not quoted
        // and must be plain words.
        out += fmt::format("        case {}\n            printf '%s\\n' {}\n", squote(n.path, true),
                           words(subcommand_names(n)));
    }
    out += "    end\nend\n\n";

    out += "function __orlix_positional -a path index\n    set -l kinds\n    switch \"$path\"\n";
    for (const Node& n : all) {
        if (n.positionals.empty()) continue;
        out += fmt::format("        case {}\n            set kinds {}\n", squote(n.path, true),
                           words(positional_kinds(n)));
        // The clamp sits inside the arm of its own path, so other commands keep their index. With
        // one kind and index 3, the index becomes 0 and the first kind is used again.
        if (last_is_multiple(n)) {
            out +=
                "            test $index -ge (count $kinds); and set index (math (count $kinds) - "
                "1)\n";
        }
    }
    // The walk counts positions from 0 and fish lists start at 1, hence the step by one.
    out += "    end\n    set -l i (math $index + 1)\n";
    // A dash is printed when the index is past the end. __orlix_wants_zone puts the output
    // straight into a `test`, which would lack an operand if nothing were printed.
    out += "    test $i -le (count $kinds); and echo $kinds[$i]; or echo -\nend\n";
    out += FISH_WALK;

    out += "\n# Subcommands.\n";
    for (const Node& n : all) {
        if (n.command->subcommands.empty()) continue;
        for (const Command& sub : n.command->subcommands) {
            // Quoted twice: the inner quotes keep the path one argument, even the empty path of
            // the top level, and the outer ones make the whole condition one argument of -n, which
            // fish evaluates later.
            out += fmt::format("complete -c orlix -n {} -a {}",
                               squote("__orlix_wants_subcommand " + squote(n.path, true), true),
                               squote(sub.name, true));
            if (!sub.about.empty()) out += " -d " + squote(plain(sub.about), true);
            out += "\n";
        }
        // `help` is not among the subcommands of the grammar and gets a line of its own. Its
        // condition also asks that it was not given yet, so after `orlix help` the subcommands are
        // still offered but `help` is not.
        out += fmt::format("complete -c orlix -n {} -a {} -d {}\n",
                           squote("__orlix_wants_help " + squote(n.path, true), true),
                           squote(HELP_COMMAND.name, true), squote(HELP_COMMAND.about, true));
    }

    out += "\n# Options.\n";
    const Arg& dev = device_option();
    // Keyed by address: an option counts as already written when another node lists the same Arg
    // object, not one with the same name.
    std::set<const Arg*> done;
    for (const Node& n : all) {
        for (const Arg* a : n.options) {
            const bool global = a == &HELP_FLAG || is_global(*a);
            // Only global options enter the set, as the insert runs only for them. They get one
            // line without a path condition; any other option gets a line for each command that
            // lists it.
            if (global && !done.insert(a).second) continue;
            std::string line = "complete -c orlix";
            if (!global) line += " -n " + squote("__orlix_at " + squote(n.path, true), true);
            // The version flag is offered only while the command path is empty, before a
            // subcommand.
            if (a == &VERSION_FLAG) line += " -n " + squote("__orlix_at ''", true);
            if (a->short_name != 0) line += fmt::format(" -s {}", a->short_name);
            if (!a->long_name.empty()) line += fmt::format(" -l {}", a->long_name);
            // With -x the option requires a value and file names are not offered for it.
            if (takes_value(*a)) line += " -x";
            // In single quotes the substitution runs at completion time, not when the script is
            // loaded, so __orlix_devices may be defined further down.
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
    // Each pair fills one round of the printf format, with a tab between the candidate and its
    // description. The last pair has no trailing backslash, as that would make `end` one more
    // argument of printf.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        out += fmt::format("        {} {}{}\n", pairs[i].first, squote(pairs[i].second, true),
                           i + 1 < pairs.size() ? " \\" : "");
    }
    out += "end\n";
    out += fmt::format("complete -c orlix -n __orlix_wants_zone -a {}\n",
                       squote(words(zone_names()), true));
    // Needs no condition: __orlix_values prints nothing unless the argument at the cursor has a
    // fixed list of values.
    out += "complete -c orlix -a '(__orlix_values)'\n";
    return out;
}

}  // namespace orlix::docgen
