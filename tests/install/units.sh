#!/usr/bin/env bash
# Checks the installed user units with the tool that runs them, systemd-analyze verify, and that
# they run the installed orlix: one unit per mouse node (a template), one at login.
. "$(dirname "$0")/common.sh"
command -v systemd-analyze >/dev/null ||
    skip "systemd-analyze is not installed (scripts/deps installs systemd)"
units="$root$prefix/lib/systemd/user"
[ -f "$units/orlix-apply.service" ] && [ -f "$units/orlix-apply@.service" ] ||
    { fail "the user units are not installed under $prefix/lib/systemd/user"; finish; }
[ "$(readlink "$units/default.target.wants/orlix-apply.service")" = ../orlix-apply.service ] ||
    fail "orlix-apply.service is not enabled through default.target.wants"

grep -qx "ExecStart=$prefix/$bindir/orlix apply --node %I" "$units/orlix-apply@.service" ||
    fail "orlix-apply@.service does not run $prefix/$bindir/orlix apply --node %I"
grep -qx "ExecStart=$prefix/$bindir/orlix apply" "$units/orlix-apply.service" ||
    fail "orlix-apply.service does not run $prefix/$bindir/orlix apply"

# The units name the installed path; verify checks that the program is there, so the copies
# checked here name it inside the scratch tree. The user manager needs a runtime directory.
check="$work/units"
rm -rf "$check" && mkdir -p "$check/runtime" && chmod 700 "$check/runtime"
for unit in orlix-apply.service orlix-apply@.service; do
    sed "s|^ExecStart=$prefix/|ExecStart=$root$prefix/|" "$units/$unit" >"$check/$unit"
done
out=$(XDG_RUNTIME_DIR="$check/runtime" \
    systemd-analyze --user --man=no verify "$check/orlix-apply.service" \
        "$check/orlix-apply@hidraw3.service" 2>&1) ||
    fail "systemd-analyze verify failed: $out"
[ -z "$out" ] || fail "systemd-analyze verify warns: $out"
finish
