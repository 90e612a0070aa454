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
# The development package works from where dpkg put it.
bash "$(dirname "$0")/consumer.sh" "$paths_file" pkg-config "$scratch" /usr ||
    fail "the consumer does not build against the unpacked liborlix-hid-dev"
finish
