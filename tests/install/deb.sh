#!/usr/bin/env bash
# Builds the Debian packages from this build with cpack, checks their metadata and contents,
# unpacks them into a scratch root with dpkg -x (never installs them) and runs what they hold.
. "$(dirname "$0")/common.sh"
case " $cxx_flags $linker_flags " in
*-fsanitize*) skip "sanitizer build: the packages are made from the release build" ;;
esac
for tool in dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps installs dpkg-dev)"
done

out="$work/packages"
scratch="$work/unpacked"
rm -rf "$out" "$scratch"
if ! "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack failed"
    finish
fi

arch=$(dpkg --print-architecture)
# package  dependency its Depends must name
packages="orlix libhidapi-hidraw0
liborlix-hid-dev libhidapi-dev"
[ "$sim_built" = 1 ] && packages+="
orlix-sim umockdev"
while read -r name needs; do
    deb="$out/${name}_${project_version}_${arch}.deb"
    [ -f "$deb" ] || { fail "no package $(basename "$deb")"; continue; }
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = "$name" ] || fail "$name: Package is $(field Package)"
    [ "$(field Version)" = "$project_version" ] || fail "$name: Version is $(field Version)"
    [ -n "$(field Maintainer)" ] || fail "$name: no Maintainer"
    summary=$(field Description | sed -n 1p)
    [ -n "$summary" ] && [ ${#summary} -le 80 ] || fail "$name: summary line is [$summary]"
    [ "$(field Description | sed -n 2p)" != " $summary" ] || fail "$name: summary repeated"
    grep -qE "(^|, )$needs( |,|$)" <<<"$(field Depends)" ||
        fail "$name: Depends lacks $needs: $(field Depends)"
    members=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
    ! grep -q conffiles <<<"$members" || fail "$name: has conffiles"
    outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -vE '^\./(usr(/.*)?)?$' || true)
    [ -z "$outside" ] || fail "$name: files outside /usr: $(echo $outside)"
    dpkg -x "$deb" "$scratch" || fail "$name: dpkg -x failed"
    echo "$name: $(stat -c %s "$deb") bytes, Depends: $(field Depends)"
done <<<"$packages"

if [ -x "$scratch/usr/bin/orlix" ]; then
    [ "$("$scratch/usr/bin/orlix" --version)" = "$("$orlix_bin" --version)" ] ||
        fail "the packaged orlix --version differs from the build's"
fi
# orlix ships the very rule `orlix udev install` writes, and reloads udev when it comes and goes.
rule="$scratch/usr/lib/udev/rules.d/70-orlix.rules"
if [ -f "$rule" ]; then
    cmp -s "$rule" <("$orlix_bin" udev show 2>/dev/null) ||
        fail "the packaged rule differs from what orlix udev show prints"
    [ "$(stat -c %a "$rule")" = 644 ] || fail "the packaged rule has mode $(stat -c %a "$rule")"
else
    fail "orlix ships no /usr/lib/udev/rules.d/70-orlix.rules"
fi
# The units: the user units and the resume unit, the very texts `orlix udev install` writes for
# /usr/bin/orlix (install.units checks them further), enabled through links as a package does.
units=$(cd "$scratch" && find usr/lib/systemd \( -type f -o -type l \) -printf '%p %m %y %l\n' | sort)
want_units=$(sort <<'UNITS'
usr/lib/systemd/system/hibernate.target.wants/orlix-resume.service 777 l ../orlix-resume.service
usr/lib/systemd/system/hybrid-sleep.target.wants/orlix-resume.service 777 l ../orlix-resume.service
usr/lib/systemd/system/orlix-resume.service 644 f 
usr/lib/systemd/system/suspend-then-hibernate.target.wants/orlix-resume.service 777 l ../orlix-resume.service
usr/lib/systemd/system/suspend.target.wants/orlix-resume.service 777 l ../orlix-resume.service
usr/lib/systemd/user/default.target.wants/orlix-apply.service 777 l ../orlix-apply.service
usr/lib/systemd/user/orlix-apply.service 644 f 
usr/lib/systemd/user/orlix-apply@.service 644 f 
UNITS
)
[ "$units" = "$want_units" ] || fail "the packaged units differ (< expected, > packaged):
$(diff <(echo "$want_units") <(echo "$units"))"
grep -qx 'ExecStart=/usr/bin/orlix apply --node %I --watch' "$scratch/usr/lib/systemd/user/orlix-apply@.service" ||
    fail "the packaged plug-in unit does not run /usr/bin/orlix"
# The licence and the notices of what the program contains, where Debian looks for them.
cmp -s "$scratch/usr/share/doc/orlix/copyright" "$source_dir/orlix-cli/packaging/copyright" ||
    fail "orlix ships no /usr/share/doc/orlix/copyright with the project's notices"
control="$work/orlix-control"
rm -rf "$control" "$work/fake-bin" "$work/no-bin"
dpkg-deb -e "$out/orlix_${project_version}_${arch}.deb" "$control"
mkdir -p "$work/fake-bin" "$work/no-bin"
for tool in udevadm systemctl; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$work/udevadm.log" >"$work/fake-bin/$tool"
    chmod +x "$work/fake-bin/$tool"
done
# systemd reads its units again only where it runs: the machine's /run tells.
daemon_reload=
[ -d /run/systemd/system ] && daemon_reload=$'\nsystemctl daemon-reload'
# script  argument  udevadm (and systemctl) runs
while read -r script arg runs; do
    [ -x "$control/$script" ] || { fail "orlix has no executable $script"; continue; }
    for bin in fake-bin no-bin; do
        rm -f "$work/udevadm.log"
        PATH="$work/$bin" /bin/sh "$control/$script" "$arg" ||
            fail "$script $arg fails with PATH=$bin"
        want=
        if [ "$bin" = fake-bin ] && [ "$runs" = reload ]; then
            want="udevadm control --reload$daemon_reload"
        fi
        got=$(cat "$work/udevadm.log" 2>/dev/null || true)
        [ "$got" = "$want" ] || fail "$script $arg with PATH=$bin ran [$got], not [$want]"
    done
done <<'SCRIPTS'
postinst configure reload
postrm remove reload
postrm upgrade none
SCRIPTS

# The development package works from where dpkg put it.
bash "$(dirname "$0")/consumer.sh" "$paths_file" pkg-config "$scratch" /usr ||
    fail "the consumer does not build against the unpacked liborlix-hid-dev"
finish
