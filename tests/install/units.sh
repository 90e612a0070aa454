#!/usr/bin/env bash
# Checks the units a package carries with the tools that run them: installed with prefix /usr
# into a scratch tree, enabled through their links, passed by systemd-analyze verify, and as
# restricted as `systemd-analyze security` asks (exposure 4.0 or less). Other prefixes carry no
# unit: `orlix udev install` writes them (see the udev rows of the CLI tests).
. "$(dirname "$0")/common.sh"
command -v systemd-analyze >/dev/null ||
    skip "systemd-analyze is not installed (scripts/deps installs systemd)"
tree="$work/units-tree"
rm -rf "$tree"
if ! DESTDIR="$tree" cmake --install "$build_dir" --prefix /usr --component runtime \
    >"$work/units-install.log" 2>&1; then
    cat "$work/units-install.log" >&2
    fail "cmake --install --prefix /usr failed"
    finish
fi
user="$tree/usr/lib/systemd/user"
system="$tree/usr/lib/systemd/system"
for f in "$user/orlix-apply.service" "$user/orlix-apply@.service" "$system/orlix-resume.service"; do
    [ -f "$f" ] || fail "${f#"$tree"} is not installed"
done
[ "$(readlink "$user/default.target.wants/orlix-apply.service")" = ../orlix-apply.service ] ||
    fail "orlix-apply.service is not enabled through default.target.wants"
for target in suspend hibernate hybrid-sleep suspend-then-hibernate; do
    [ "$(readlink "$system/$target.target.wants/orlix-resume.service")" = ../orlix-resume.service ] ||
        fail "orlix-resume.service is not enabled through $target.target.wants"
done
grep -qx "ExecStart=/usr/bin/orlix apply --node %I --watch" "$user/orlix-apply@.service" ||
    fail "orlix-apply@.service does not run /usr/bin/orlix apply --node %I --watch"
grep -qx "ExecStart=/usr/bin/orlix apply" "$user/orlix-apply.service" ||
    fail "orlix-apply.service does not run /usr/bin/orlix apply"

# The units name the installed path; verify checks that the program is there, so the copies
# checked here name it inside the scratch tree. The user manager needs a runtime directory.
check="$work/units"
rm -rf "$check" && mkdir -p "$check/runtime" && chmod 700 "$check/runtime"
for unit in orlix-apply.service orlix-apply@.service; do
    sed "s|^ExecStart=/usr/|ExecStart=$tree/usr/|" "$user/$unit" >"$check/$unit"
done
cp "$system/orlix-resume.service" "$check/"
out=$(XDG_RUNTIME_DIR="$check/runtime" \
    systemd-analyze --user --man=no verify "$check/orlix-apply.service" \
        "$check/orlix-apply@hidraw3.service" 2>&1) ||
    fail "systemd-analyze verify failed: $out"
[ -z "$out" ] || fail "systemd-analyze verify warns: $out"
out=$(systemd-analyze --man=no verify "$check/orlix-resume.service" 2>&1) ||
    fail "systemd-analyze verify of the resume unit failed: $out"
[ -z "$out" ] || fail "systemd-analyze verify warns about the resume unit: $out"

# exposure MODE UNIT: the overall exposure systemd-analyze security gives the unit.
exposure() {
    XDG_RUNTIME_DIR="$check/runtime" systemd-analyze security --offline=true $1 "$2" 2>&1 |
        sed -n 's/.*Overall exposure level for .*: \([0-9.]*\) .*/\1/p'
}
for unit in orlix-apply.service orlix-apply@hidraw3.service; do
    level=$(exposure --user "$check/$unit")
    echo "$unit: exposure $level"
    [ -n "$level" ] && awk -v l="$level" 'BEGIN { exit !(l <= 4.0) }' ||
        fail "$unit: exposure [$level], want 4.0 or less"
done
level=$(exposure "" "$check/orlix-resume.service")
echo "orlix-resume.service: exposure $level"
[ -n "$level" ] && awk -v l="$level" 'BEGIN { exit !(l <= 4.0) }' ||
    fail "orlix-resume.service: exposure [$level], want 4.0 or less"
finish
