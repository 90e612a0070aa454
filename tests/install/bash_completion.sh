#!/usr/bin/env bash
# Sources the installed bash completion and drives it as bash does, through COMP_WORDS and
# COMP_CWORD; the device ids once with the word breaks the completion leaves (1532:00a3 is one
# word) and once with bash's default ones (split at the colon), then in an interactive bash.
. "$(dirname "$0")/common.sh"
p="$root$prefix"
orlix="$p/$bindir/orlix"
completion="$p/$datadir/bash-completion/completions/orlix"
default_breaks=$' \t\n"\'><=;|&(:'
COMP_WORDBREAKS=$default_breaks
# shellcheck source=/dev/null
. "$completion" || { fail "sourcing the completion failed"; finish; }
[ "$(complete -p orlix)" = "complete -F _orlix orlix" ] || fail "orlix is not bound: $(complete -p orlix)"
[ "$COMP_WORDBREAKS" = "${default_breaks//:/}" ] ||
    fail "the completion should take only ':' out of the word breaks: [$COMP_WORDBREAKS]"
zones="logo scroll left right backlight matrix"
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
offers "$zones"                            -- orlix effect on ''
offers "$zones"                            -- orlix effect blink ff0000 ''
offers ""                                  -- orlix effect wave ''
offers "$zones"                            -- orlix effect wave 2 ''
offers ""                                  -- orlix effect custom ff0000 ''
offers ""                                  -- orlix dpi ''
offers ""                                  -- orlix stages --active ''
offers "$("$orlix" --help | help_options)"                -- orlix -
offers "$("$orlix" stages --help | help_options)"         -- orlix stages -
offers "$("$orlix" udev install --help | help_options)"   -- orlix udev install -
offers "$("$orlix" udev uninstall --help | help_options)" -- orlix -v udev uninstall -
offers "--device"                          -- orlix dpi --dev
offers "mode acceleration smart-reel help"  -- orlix scroll ''
offers "tactile free"                      -- orlix scroll mode ''
offers "free"                              -- orlix -v scroll mode f
offers "off on"                            -- orlix scroll smart-reel ''
offers ""                                  -- orlix scroll mode free ''

# Device ids: every catalogued pair once, after -d in any spelling and at any depth, offered
# whole; a typed prefix narrows them, whole too.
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
devices_after orlix -d 1532:
devices_after orlix -d 1532:00
devices_after orlix --device = 1532:

# `offers` checks a prefix's candidates exactly; the `1532:00a` ids are the catalogue's.
ids_00a=$(grep -oE "1532:00a[0-9a-f]" "$completion" | sort -u)
[ -n "$ids_00a" ] || fail "the completion holds no 1532:00a ids"
offers "$ids_00a"                          -- orlix -d 1532:00a
offers "1532:00a3"                         -- orlix -d 1532:00a3
offers "$ids_00a"                          -- orlix --device = 1532:00a
offers ""                                  -- orlix -d 1533:

# Where the user keeps ':' among the word breaks, bash splits the id at the colon and replaces
# only the part after it: the candidates are cut to that part.
COMP_WORDBREAKS=$default_breaks
offers "$(sed 's/^1532://' <<<"$ids_00a")" -- orlix --device 1532 : 00a
products=$(grep -oE '1532:[0-9a-f]{4}' "$completion" | sort -u | sed 's/^1532://')
offers "$products"                         -- orlix -d 1532 :
offers "00a3"                              -- orlix --device = 1532 : 00a3

# An interactive bash lists the ids whole on the TABs after `-d 1532:00a`, and completes a
# unique one in full. `script` gives it a terminal; the keys go in once its prompt is shown,
# that is once readline reads the terminal key by key.
if command -v script >/dev/null; then
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    printf 'PS1="ready$ "\nbind "set bell-style none"\nPATH=%q:$PATH\n. %q\n' \
        "$p/$bindir" "$completion" >"$tmp/rc"
    interactive() {
        : >"$tmp/screen"
        {
            for _ in $(seq 200); do
                grep -q 'ready\$' "$tmp/screen" && break
                sleep 0.1
            done
            printf '%s\025exit\n' "$1"
        } | TERM=dumb timeout 30 script -qec "bash --noprofile --rcfile $tmp/rc -i" /dev/null \
            >"$tmp/screen" 2>&1 || true
        tr -d '\r' <"$tmp/screen"
    }
    screen=$(interactive $'orlix -d 1532:00a\t\t')
    for id in $ids_00a; do
        grep -qw -- "$id" <<<"$screen" || fail "interactive TABs after -d 1532:00a do not list $id:
$screen"
    done
    screen=$(interactive $'orlix -d 1532:00a3\t')
    grep -q -- "orlix -d 1532:00a3 " <<<"$screen" ||
        fail "interactive TAB after -d 1532:00a3 does not complete the id:
$screen"
fi
finish
