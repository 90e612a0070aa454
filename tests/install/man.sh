#!/usr/bin/env bash
# Renders the installed manual pages as man(1) does, with every groff warning enabled, and
# checks that orlix(1) documents each command that `orlix --help` lists.
. "$(dirname "$0")/common.sh"
command -v man >/dev/null || skip "man is not installed (scripts/deps installs man-db)"
export LC_ALL=C MANWIDTH=80
p="$root$prefix"

pages=("$p/$mandir/man1/orlix.1.gz")
[ "$sim_built" = 1 ] && pages+=("$p/$mandir/man1/orlix-sim.1.gz")
for page in "${pages[@]}"; do
    [ -f "$page" ] || { fail "$page is not installed"; continue; }
    warnings=$(man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l $page failed"
    [ -z "$warnings" ] || fail "groff warns about $(basename "$page"):
$warnings"
done

text=$(man -l "$p/$mandir/man1/orlix.1.gz" 2>/dev/null)
section() { awk -v s="$1" '/^[A-Z]/ {on = ($0 == s)} on' <<<"$text"; }
synopsis=$(section SYNOPSIS)

# Each command of the help appears in the synopsis, nested ones with their parent.
orlix=$root$prefix/$bindir/orlix
for cmd in $("$orlix" --help | help_commands); do
    grep -qE "^ +orlix $cmd( |$)" <<<"$synopsis" || fail "SYNOPSIS lacks 'orlix $cmd'"
    [ "$cmd" = help ] && continue
    for sub in $("$orlix" "$cmd" --help | help_commands); do
        [ "$sub" = help ] && continue
        grep -qE "^ +orlix $cmd $sub( |$)" <<<"$synopsis" || fail "SYNOPSIS lacks 'orlix $cmd $sub'"
    done
done

# The zone arguments tell which zone is used when none is given.
grep -q "the model's first zone when the model has no logo zone" <<<"$(tr -s ' \n' '  ' <<<"$text")" ||
    fail "orlix(1) does not explain the default zone of a model without a logo zone"

# Sections and the entries each must carry.
while read -r name entries; do
    name=${name//_/ }
    body=$(section "$name")
    [ -n "$body" ] || { fail "no $name section"; continue; }
    for e in $entries; do
        grep -qE "^ +$e( |$)" <<<"$body" || fail "$name does not describe $e"
    done
done <<'TABLE'
NAME orlix
OPTIONS -v, -d, --json -h, -V,
ENVIRONMENT ORLIX_LOG ORLIX_LOG_STYLE NO_COLOR CLICOLOR CLICOLOR_FORCE
EXIT_STATUS 0 1 2
FILES /etc/udev/rules.d/70-orlix-userspace.rules /usr/lib/udev/rules.d/70-orlix.rules
EXAMPLES orlix orlix-sim
TABLE
finish
