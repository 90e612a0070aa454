#!/usr/bin/env bash
# Sources the installed bash completion and drives it as bash does, through COMP_WORDS and
# COMP_CWORD, with bash's default word breaks (so 1532:00a3 arrives split at the colon).
. "$(dirname "$0")/common.sh"
p="$root$prefix"
orlix="$p/$bindir/orlix"
# shellcheck source=/dev/null
. "$p/$datadir/bash-completion/completions/orlix" || { fail "sourcing the completion failed"; finish; }
[ "$(complete -p orlix)" = "complete -F _orlix orlix" ] || fail "orlix is not bound: $(complete -p orlix)"

COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
zones="logo scroll left right matrix"
commands=$("$orlix" --help | help_commands)
effects=$("$orlix" effect --help | help_commands)
actions=$("$orlix" udev --help | help_commands)
without_help() { tr ' ' '\n' <<<"$1" | grep -vx help; }

# complete WORD... : runs the completion with the cursor at the end of the last word.
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _orlix
}

# One row per case: what the completion must offer, exactly, for the words after `--`.
offers() {
    local want=$1
    shift 2
    complete_words "$@"
    same_words "orlix ${*:2}|" "${COMPREPLY[*]}" "$want"
}

offers "$commands"                         -- orlix ''
offers "$effects"                          -- orlix effect ''
offers "$actions"                          -- orlix -v udev ''
offers "$(without_help "$commands")"       -- orlix help ''
offers "$(without_help "$effects")"        -- orlix help effect ''
offers "effect"                            -- orlix eff
offers "breath-random breath-single breath-dual" -- orlix -d 1532:00a3 effect breath
offers "$zones"                            -- orlix brightness ''
offers "logo"                              -- orlix brightness lo
offers ""                                  -- orlix brightness logo ''
offers "$zones"                            -- orlix effect static ff0000 ''
offers "$zones"                            -- orlix effect breath-dual ff0000 00ff00 ''
offers ""                                  -- orlix effect reactive ff0000 ''
offers "$zones"                            -- orlix effect reactive ff0000 3 ''
offers "$zones"                            -- orlix effect none ''
offers ""                                  -- orlix dpi ''
offers ""                                  -- orlix stages --active ''
offers "$("$orlix" --help | help_options)"                -- orlix -
offers "$("$orlix" stages --help | help_options)"         -- orlix stages -
offers "$("$orlix" udev install --help | help_options)"   -- orlix udev install -
offers "$("$orlix" udev uninstall --help | help_options)" -- orlix -v udev uninstall -
offers "--device"                          -- orlix dpi --dev

# Device ids: every catalogued pair once, after -d in any spelling and at any depth; a typed
# prefix that bash split at the colon gets the rest after the colon only.
devices_after() {
    complete_words "$@"
    local all="${COMPREPLY[*]}" bad
    bad=$(tr ' ' '\n' <<<"$all" | grep -vxE '1532:[0-9a-f]{4}' || true)
    [ -z "$bad" ] || fail "orlix ${*:2}|: not VID:PID pairs: $(echo $bad)"
    [ "$(tr ' ' '\n' <<<"$all" | sort | uniq -d)" = "" ] || fail "orlix ${*:2}|: repeated pairs"
    for known in 1532:00a3 1532:007c; do
        grep -qw "$known" <<<"$all" || fail "orlix ${*:2}|: $known is not offered"
    done
}
devices_after orlix --device ''
devices_after orlix -d ''
devices_after orlix -vd ''
devices_after orlix dpi -d ''
devices_after orlix effect static ff0000 --device ''

complete_words orlix --device 1532 : 00a
same_words "orlix --device 1532:00a|" "$(tr ' ' '\n' <<<"${COMPREPLY[*]}" | grep -x 00a3)" "00a3"
bad=$(tr ' ' '\n' <<<"${COMPREPLY[*]}" | grep -v '^00a' || true)
[ -z "$bad" ] || fail "orlix --device 1532:00a|: offers $(echo $bad)"
complete_words orlix --device = 1532 : 00a3
same_words "orlix --device=1532:00a3|" "${COMPREPLY[*]}" "00a3"
finish
