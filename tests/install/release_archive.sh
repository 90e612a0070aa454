#!/usr/bin/env bash
# Makes the release archive with scripts/release (which builds the portable preset in its own
# build directory) and checks its layout: one top directory named after the version and the
# machine, an install prefix below it with the program, its documents, the reference copy of the
# access rule and the notices, and nothing of the development package and no unit.
. "$(dirname "$0")/common.sh"
case " $cxx_flags $linker_flags " in
*-fsanitize*) skip "sanitizer build: the release archive is made and checked by the release suite" ;;
esac

rm -rf "$archive_dir"
if ! "$source_dir/scripts/release" --out "$archive_dir" >"$work/release.log" 2>&1; then
    cat "$work/release.log" >&2
    fail "scripts/release failed"
    finish
fi
top=orlix-$project_version-$(uname -m)-linux
archive="$archive_dir/$top.tar.gz"
[ "$(tail -n 1 "$work/release.log")" = "$archive" ] ||
    fail "scripts/release printed [$(tail -n 1 "$work/release.log")], not the archive's path"
[ -f "$archive" ] || { fail "no $top.tar.gz in $archive_dir"; finish; }

members=$(tar -tzf "$archive" | sed '/\/$/d' | sort)
for want in bin/orlix share/man/man1/orlix.1.gz share/bash-completion/completions/orlix \
    share/zsh/site-functions/_orlix share/fish/vendor_completions.d/orlix.fish \
    share/orlix/70-orlix.rules share/doc/orlix/LICENSE share/doc/orlix/copyright; do
    grep -qx "$top/$want" <<<"$members" || fail "the archive lacks $top/$want"
done
outside=$(grep -v "^$top/" <<<"$members" || true)
[ -z "$outside" ] || fail "members outside $top/: $(echo $outside)"
development=$(grep -E "^$top/(include/|lib/.*\.a$|lib/cmake/|lib/pkgconfig/)" <<<"$members" || true)
[ -z "$development" ] || fail "development files in the archive: $(echo $development)"
# Units would name the path the archive was built for, not where it is unpacked: `orlix udev
# install` writes them, naming the binary that runs it.
units=$(grep -E "\.service$|/systemd/" <<<"$members" || true)
[ -z "$units" ] || fail "units in the archive: $(echo $units)"

listing=$(tar --numeric-owner -tvzf "$archive")
! grep -vq ' 0/0 ' <<<"$listing" || fail "members not owned by 0/0: $(grep -v ' 0/0 ' <<<"$listing")"
grep -qE '^-rwxr-xr-x .* '"$top"'/bin/orlix$' <<<"$listing" || fail "bin/orlix is not mode 0755"

# The rule for reference is the one `orlix udev install` writes; the notices those of the .deb.
tar -xzOf "$archive" "$top/share/orlix/70-orlix.rules" | cmp -s - <("$orlix_bin" udev show 2>/dev/null) ||
    fail "share/orlix/70-orlix.rules differs from what orlix udev show prints"
tar -xzOf "$archive" "$top/share/doc/orlix/copyright" |
    cmp -s - "$source_dir/orlix-cli/packaging/copyright" || fail "share/doc/orlix/copyright differs"
tar -xzOf "$archive" "$top/share/doc/orlix/LICENSE" | cmp -s - "$source_dir/LICENSE" ||
    fail "share/doc/orlix/LICENSE differs"
finish
