#!/usr/bin/env bash
# The release archive as a user of an image-based system meets it: unpacked under a home whose
# path has a blank, in a root that holds nothing else but the glibc loader, libc and libudev
# (no locale files, no hidapi), with /proc, /sys and /dev bound in. There the program starts,
# lists the machine's mice, and under orlix-sim lists, reports on and sets a virtual mouse whose
# serial is not ASCII, exactly as the release build does on this machine. Runs as root, in a
# private mount namespace; the machine's mounts are never changed.
. "$(dirname "$0")/common.sh"
case " $cxx_flags $linker_flags " in
*-fsanitize*) skip "sanitizer build: the release archive is made and checked by the release suite" ;;
esac
[ "$(id -u)" = 0 ] || skip "needs root: a private mount namespace, bind mounts and chroot"
for tool in unshare chroot mount readelf ldd; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ "$sim_built" = 1 ] || skip "orlix-sim is not built"

if [ "${1:-}" != inner ]; then
    unshare --mount --propagation private true 2>/dev/null ||
        skip "private mount namespaces are not allowed here"
    exec unshare --mount --propagation private bash "$0" "$paths_file" inner
fi

archive=$(ls "$archive_dir"/orlix-*-linux.tar.gz 2>/dev/null | head -n 1)
[ -n "$archive" ] || { fail "no release archive in $archive_dir (install.release-archive)"; finish; }

home="/home/a user/.local"
root="$work/empty-root"
sim_root="$work/empty-root-sim"
sim_tmp="$work/empty-root-tmp"
rm -rf "$root" "$sim_root" "$sim_tmp"
mkdir -p "$root$home" "$root/proc" "$root/sys" "$root/dev" "$sim_tmp"
tar -xzf "$archive" --strip-components=1 -C "$root$home"
bin="$root$home/bin/orlix"

# place FILE: the file the machine resolves FILE to, at the same path in the root.
place() {
    mkdir -p "$2$(dirname "$1")"
    cp -L "$1" "$2$1"
}
place "$(readelf -lW "$bin" | sed -n 's/.*Requesting program interpreter: \(.*\)\]$/\1/p')" "$root"
for lib in $(readelf -dW "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    case $lib in ld-linux*) continue ;; esac
    path=$(ldd "$bin" | awk -v lib="$lib" '$1 == lib && $2 == "=>" {print $3}')
    [ -n "$path" ] || { fail "the machine has no $lib"; finish; }
    place "$path" "$root"
done
# The virtual mice reach the program through umockdev's preload library and its directory,
# which orlix-sim makes under TMPDIR; the second root has both at the machine's paths.
cp -a "$root/." "$sim_root"
place "$(PATH=$PATH:/sbin:/usr/sbin ldconfig -p | awk '$1 == "libumockdev-preload.so.0" {print $NF; exit}')" "$sim_root"
mkdir -p "$sim_root$sim_tmp"
mount --bind "$sim_tmp" "$sim_root$sim_tmp"
# /dev with what is mounted below it: the virtual mice's nodes are pseudo-terminals.
for r in "$root" "$sim_root"; do
    for fs in proc sys dev; do
        mount --rbind "/$fs" "$r/$fs"
    done
done

chroot_bin=$(command -v chroot)
# in_root ROOT ARGS...: orlix in ROOT with an empty environment.
in_root() {
    env -i "$chroot_bin" "$1" "$home/bin/orlix" "${@:2}"
}
# check WHAT STATUS OUT ERR WANT_STATUS WANT_OUT WANT_ERR
check() {
    [ "$2" = "$5" ] || fail "$1: status $2, want $5"
    [ "$3" = "$6" ] || fail "$1: standard output [$3], want [$6]"
    [ "$4" = "$7" ] || fail "$1: standard error [$4], want [$7]"
}

out=$(in_root "$root" --version 2>"$work/err") && status=0 || status=$?
check "--version" "$status" "" "$(cat "$work/err")" 0 "" ""
[[ $out =~ ^orlix\ [0-9a-f]{7}\ \([0-9a-f]{12},\ built\ [0-9T:+-]+\)$ ]] ||
    fail "--version printed [$out]"
# The machine's own mice, if any: whatever it lists, it must list it without a complaint.
out=$(in_root "$root" list 2>"$work/err") && status=0 || status=$?
check "list" "$status" "" "$(cat "$work/err")" 0 "" ""
[ -n "$out" ] || fail "list printed nothing"

mouse="1532:00a3,serial=caf$(printf '\303\251'),device-serial=PM$(printf '\303\251')01,dpi=1600"
# sim_run LOG COMMAND...: COMMAND against the virtual mouse, its reports logged to LOG.
sim_run() {
    env -i PATH=/usr/bin:/bin TMPDIR="$sim_tmp" "$sim_bin" --mouse "$mouse" --report-log "$1" -- "${@:2}"
}
for args in list info "dpi 800" "--json list"; do
    read -r -a argv <<<"$args"
    want_out=$(sim_run "$work/want-reports" "$orlix_bin" "${argv[@]}" 2>"$work/want-err") &&
        want_status=0 || want_status=$?
    out=$(sim_run "$work/reports" "$chroot_bin" "$sim_root" "$home/bin/orlix" "${argv[@]}" \
        2>"$work/err") && status=0 || status=$?
    # info's first line is the build's identity, which differs between the two builds.
    if [ "$args" = info ]; then
        out=$(sed 1d <<<"$out")
        want_out=$(sed 1d <<<"$want_out")
    fi
    check "$args under orlix-sim" "$status" "$out" "$(cat "$work/err")" \
        "$want_status" "$want_out" "$(cat "$work/want-err")"
    cmp -s "$work/reports" "$work/want-reports" || fail "$args: reports written differ"
done
# `orlix udev install` from where the archive was unpacked: the units it writes run this very
# binary, its path (with its blank) quoted as systemd reads it. The root's udevadm and systemctl
# succeed and do nothing; no systemd runs there, so only udev is reloaded.
mkdir -p "$root/usr/bin"
cp -L /bin/true "$root/usr/bin/udevadm"
cp -L /bin/true "$root/usr/bin/systemctl"
out=$(in_root "$root" udev install 2>"$work/err") && status=0 || status=$?
units="/etc/systemd/user/orlix-apply.service /etc/systemd/user/orlix-apply@.service
/etc/systemd/user/default.target.wants/orlix-apply.service /etc/systemd/system/orlix-resume.service
/etc/systemd/system/suspend.target.wants/orlix-resume.service
/etc/systemd/system/hibernate.target.wants/orlix-resume.service
/etc/systemd/system/hybrid-sleep.target.wants/orlix-resume.service
/etc/systemd/system/suspend-then-hibernate.target.wants/orlix-resume.service"
want="Installed /etc/udev/rules.d/70-orlix-userspace.rules"
for u in $units; do want+=$'\n'"Installed $u"; done
want+=$'\n'"Replug the device or reboot if it was already connected."
check "udev install" "$status" "$out" "$(cat "$work/err")" 0 "$want" ""
grep -qx "ExecStart=\"$home/bin/orlix\" apply" "$root/etc/systemd/user/orlix-apply.service" ||
    fail "the login unit does not run $home/bin/orlix"
grep -qx "ExecStart=\"$home/bin/orlix\" apply --node %I --watch" "$root/etc/systemd/user/orlix-apply@.service" ||
    fail "the plug-in unit does not run $home/bin/orlix"
[ "$(readlink "$root/etc/systemd/user/default.target.wants/orlix-apply.service")" = \
    /etc/systemd/user/orlix-apply.service ] || fail "the login unit is not enabled"
for target in suspend hibernate hybrid-sleep suspend-then-hibernate; do
    [ "$(readlink "$root/etc/systemd/system/$target.target.wants/orlix-resume.service")" = \
        /etc/systemd/system/orlix-resume.service ] || fail "the resume unit is not wanted by $target"
done
out=$(in_root "$root" udev uninstall 2>"$work/err") && status=0 || status=$?
[ "$status" = 0 ] || fail "udev uninstall: status $status: $(cat "$work/err")"
left=$(cd "$root/etc" && find . -name 'orlix*' -o -name '*orlix-userspace*')
[ -z "$left" ] || fail "udev uninstall left $(echo $left)"

# The serial is the kernel's, decoded by the program itself, without any locale.
grep -qx "Razer Cobra (1532:00a3) iface=0 serial=caf$(printf '\303\251')" \
    <(sim_run /dev/null "$chroot_bin" "$sim_root" "$home/bin/orlix" list 2>&1) ||
    fail "list in the empty root does not show the serial caf$(printf '\303\251')"
finish
