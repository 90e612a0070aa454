#!/usr/bin/env bash
# Loads the installed fish completion in fish and asks fish itself what it completes
# (`complete -C`), descriptions included.
. "$(dirname "$0")/common.sh"
command -v fish >/dev/null || skip "fish is not installed (scripts/deps installs it)"
p="$root$prefix"
file="$p/$datadir/fish/vendor_completions.d/orlix.fish"
orlix="$p/$bindir/orlix"
export HOME="$work" XDG_CONFIG_HOME="$work/fish-config" XDG_DATA_HOME="$work/fish-data"

fish -n "$file" || { fail "orlix.fish does not parse"; finish; }
# complete -C LINE: one candidate per line, "NAME<TAB>DESCRIPTION".
completions() { fish -c 'source $argv[1]; and complete -C $argv[2]' "$file" "$1" 2>&1; }
offers() {
    same_words "$2|" "$(completions "$2" | cut -f1 | tr '\n' ' ')" "$1"
}
commands=$("$orlix" --help | help_commands)
offers "$commands"                                       "orlix "
offers "$("$orlix" effect --help | help_commands)"       "orlix effect "
offers "$(tr ' ' '\n' <<<"$commands" | grep -vx help)"  "orlix help "
offers "logo scroll left right backlight matrix"                   "orlix brightness "
offers "logo scroll left right backlight matrix"                   "orlix effect reactive ff0000 3 "
offers ""                                                "orlix brightness logo "
offers "$("$orlix" stages --help | help_options)"        "orlix stages -"
offers "$("$orlix" --help | help_options)"               "orlix -"
offers "mode acceleration smart-reel help"               "orlix scroll "
offers "tactile free"                                    "orlix scroll mode "
offers "off on"                                          "orlix scroll smart-reel "
offers ""                                                "orlix scroll mode free "

for line in "orlix -d " "orlix dpi --device "; do
    got=$(completions "$line" | grep '^1532:00a3' || true)
    [ "$got" = $'1532:00a3\tRazer Cobra' ] || fail "$line|: 1532:00a3 is offered as [$got]"
done
finish
