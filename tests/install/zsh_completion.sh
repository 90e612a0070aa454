#!/usr/bin/env bash
# Loads the installed zsh completion the way zsh does (compinit over its directory), then calls
# it with zsh's completion builtins replaced by stubs that print what would be offered.
. "$(dirname "$0")/common.sh"
command -v zsh >/dev/null || skip "zsh is not installed (scripts/deps installs it)"
p="$root$prefix"
dir="$p/$datadir/zsh/$(zsh_dir "$prefix")"
orlix="$p/$bindir/orlix"
[ -f "$dir/_orlix" ] || { fail "no _orlix in $dir"; finish; }

zsh -n "$dir/_orlix" || fail "_orlix does not parse"
out=$(HOME="$work" zsh -f -c '
    fpath=("$1" $fpath)
    autoload -Uz compinit && compinit -u -d "$2/zcompdump" || exit 1
    [[ $_comps[orlix] == _orlix ]] || { print "orlix is bound to [$_comps[orlix]]"; exit 1 }
    autoload +X _orlix || exit 1
' zsh "$dir" "$work" 2>&1) || fail "compinit does not load _orlix: $out"

# Prints the candidates (names only) offered for the words; the last word is under the cursor.
offered() {
    zsh -f -c '
        _describe() {
            local -a e=("${(@P)${@[-1]}}")
            e=("${(@)e//\\:/<colon>}")
            e=("${(@)e%%:*}")
            print -rl -- "${(@)e//<colon>/:}"
        }
        compset() { : }
        words=(orlix ""); CURRENT=2
        source "$1" >/dev/null
        words=("${@:2}"); CURRENT=$#words
        _orlix
    ' zsh "$dir/_orlix" "$@" 2>&1 || true  # nothing to offer is a status of 1
}
offers() {
    local want=$1
    shift 2
    same_words "orlix ${*:2}|" "$(offered "$@" | tr '\n' ' ')" "$want"
}
commands=$("$orlix" --help | help_commands)
offers "$commands"                                -- orlix ''
offers "$("$orlix" effect --help | help_commands)" -- orlix -v effect ''
offers "logo scroll left right backlight matrix"            -- orlix effect breath-single ff0000 ''
offers "$("$orlix" udev install --help | help_options)" -- orlix udev install -
offers "mode acceleration smart-reel help"        -- orlix scroll ''
offers "tactile free"                            -- orlix scroll mode ''
offers "off on"                                  -- orlix -d 1532:0099 scroll acceleration ''

pairs=$(offered orlix -d '')
grep -qx '1532:00a3' <<<"$pairs" || fail "orlix -d |: 1532:00a3 is not offered"
description=$(zsh -f -c 'source "$1" >/dev/null 2>&1; print -rl -- $_orlix_device_entries' zsh \
    "$dir/_orlix" | grep '^1532\\:00a3:' || true)
[ "$description" = '1532\:00a3:Razer Cobra' ] || fail "1532:00a3 is described as [$description]"
finish
