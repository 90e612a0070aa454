#!/usr/bin/env bash
# The build time in the version is taken when the program is built: an incremental build after
# a change shows its own time, a build with nothing to do does no work, and SOURCE_DATE_EPOCH
# still decides when it is set. Runs on a scratch copy of the sources with a build tree of its
# own, building only the definition of the build id.
. "$(dirname "$0")/common.sh"
unset SOURCE_DATE_EPOCH
copy="$work/build-time/src"
tree="$work/build-time/build"
rm -rf "$work/build-time"
mkdir -p "$copy"
(cd "$source_dir" && tar -cf - CMakeLists.txt cmake orlix-cli orlix-hid) | tar -xf - -C "$copy"

build() { cmake --build "$tree" --target orlix-build-id 2>&1; }
stamp() { grep -oE 'built [0-9T:+-]+' "$tree/generated/build_id.cpp"; }

if ! cmake -S "$copy" -B "$tree" -G "$generator" -DCMAKE_MAKE_PROGRAM="$make_program" \
    -DORLIX_BUILD_TESTS=OFF -DORLIX_BUILD_SIM=OFF >"$work/build-time.log" 2>&1; then
    cat "$work/build-time.log" >&2
    fail "configure failed"
    finish
fi
build >/dev/null || fail "first build failed"
first=$(stamp)

again=$(build)
grep -q "no work to do" <<<"$again" || fail "a build with nothing to do did work: $again"
[ "$(stamp)" = "$first" ] || fail "a build with nothing to do changed the time"

sleep 1.1
touch "$copy/orlix-cli/src/list.cpp"
build >/dev/null || fail "incremental build failed"
second=$(stamp)
[ "$second" != "$first" ] || fail "an incremental build kept the first build's time ($first)"

touch "$copy/orlix-hid/src/report.cpp"
SOURCE_DATE_EPOCH=1700000000 build >/dev/null || fail "build with SOURCE_DATE_EPOCH failed"
[ "$(stamp)" = "built 2023-11-14T22:13:20+00:00" ] || fail "SOURCE_DATE_EPOCH ignored: $(stamp)"
finish
