#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks the installed tree: exactly the expected
# files, nothing outside the prefix, working programs, and a pkg-config file naming its prefix.
. "$(dirname "$0")/common.sh"

rm -rf "$root"
if ! DESTDIR="$root" cmake --install "$build_dir" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    fail "cmake --install failed"
    finish
fi
p="$root$prefix"

config=$(tr '[:upper:]' '[:lower:]' <<<"${build_type:-noconfig}")
expected=(
    "$bindir/orlix"
    "$mandir/man1/orlix.1.gz"
    "$datadir/bash-completion/completions/orlix"
    "$datadir/zsh/$(zsh_dir "$prefix")/_orlix"
    "$datadir/fish/vendor_completions.d/orlix.fish"
    "$libdir/liborlix-hid.a"
    "$libdir/cmake/orlix-hid/orlix-hidConfig.cmake"
    "$libdir/cmake/orlix-hid/orlix-hidConfigVersion.cmake"
    "$libdir/cmake/orlix-hid/orlix-hidTargets.cmake"
    "$libdir/cmake/orlix-hid/orlix-hidTargets-$config.cmake"
    "$libdir/pkgconfig/orlix-hid.pc"
)
if [ "$sim_built" = 1 ]; then
    expected+=("$bindir/orlix-sim" "$mandir/man1/orlix-sim.1.gz")
fi
# The units name the installed program: only a package (prefix /usr) carries them; every other
# install gets them from `orlix udev install`, which names the binary that runs it.
if [ "$prefix" = /usr ]; then
    expected+=("lib/systemd/user/orlix-apply.service" "lib/systemd/user/orlix-apply@.service"
               "lib/systemd/user/default.target.wants/orlix-apply.service"
               "lib/systemd/system/orlix-resume.service")
    for target in suspend hibernate hybrid-sleep suspend-then-hibernate; do
        expected+=("lib/systemd/system/$target.target.wants/orlix-resume.service")
    done
fi
expected+=("$docdir/LICENSE" "$docdir/copyright")
# udev reads the rules of packages from /usr/lib only; elsewhere the rule is for reference.
if [ "$prefix" = /usr ]; then
    expected+=("lib/udev/rules.d/70-orlix.rules")
else
    expected+=("$datadir/orlix/70-orlix.rules")
fi
# Every public header, and only those.
while IFS= read -r h; do
    expected+=("$includedir/${h#"$source_dir/orlix-hid/include/"}")
done < <(find "$source_dir/orlix-hid/include" -name '*.hpp')

want=$(printf '%s\n' "${expected[@]/#/.$prefix/}" | sort)
got=$(cd "$root" && find . ! -type d | sort)
if [ "$want" != "$got" ]; then
    fail "installed files differ from the expected ones (< expected, > installed):"
    diff <(echo "$want") <(echo "$got") >&2 || true
fi

for prog in orlix orlix-sim; do
    [ "$prog" = orlix-sim ] && [ "$sim_built" != 1 ] && continue
    [ -x "$p/$bindir/$prog" ] || fail "$prog is not executable"
done
installed_version=$("$p/$bindir/orlix" --version) || fail "installed orlix --version failed"
built_version=$("$orlix_bin" --version)
[ "$installed_version" = "$built_version" ] ||
    fail "installed orlix says '$installed_version', the build '$built_version'"

for page in "$p/$mandir"/man1/*.gz; do
    gzip -t "$page" || fail "$page is not a valid gzip file"
done

pc="$p/$libdir/pkgconfig/orlix-hid.pc"
grep -qx "prefix=$prefix" "$pc" || fail "orlix-hid.pc does not name the prefix $prefix: $(head -1 "$pc")"
grep -qx "Version: $project_version" "$pc" || fail "orlix-hid.pc does not carry version $project_version"
finish
