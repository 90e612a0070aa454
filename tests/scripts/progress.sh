#!/usr/bin/env bash
# The build steps of scripts/run and scripts/test: on a terminal (a pseudo-terminal from
# `script`) a line per step that has work to do and ninja's status line, nothing more once all
# is built; through a pipe only the program's and ctest's own output; and the step's log, kept
# in the build directory, shown whenever a step fails.
#   progress.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
command -v script >/dev/null || { echo "SKIP: script is not installed (util-linux)"; exit 77; }

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# A project with the repository's scripts and presets, three sources, and one test.
fixture() {
    local dir=$work/$1
    rm -rf "$dir"
    mkdir -p "$dir/scripts/lib" "$dir/orlix-cli"
    cp "$source_dir"/scripts/{run,test,deps} "$dir/scripts/"
    cp "$source_dir/scripts/lib/build.sh" "$dir/scripts/lib/"
    cp "$source_dir/CMakePresets.json" "$dir/"
    cat >"$dir/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(fixture LANGUAGES CXX)
enable_testing()
add_subdirectory(orlix-cli)
CMAKE
    cat >"$dir/orlix-cli/CMakeLists.txt" <<'CMAKE'
add_executable(orlix main.cpp one.cpp two.cpp)
add_test(NAME fixture COMMAND orlix ok)
CMAKE
    printf 'int one() { return 1; }\n' >"$dir/orlix-cli/one.cpp"
    printf 'int two() { return 2; }\n' >"$dir/orlix-cli/two.cpp"
    cat >"$dir/orlix-cli/main.cpp" <<'CPP'
#include <cstdio>
int one();
int two();
int main(int argc, char** argv) {
    std::printf("args:");
    for (int i = 1; i < argc; ++i) std::printf(" %s", argv[i]);
    std::printf("\n");
    return one() + two() == 3 ? 0 : 1;
}
CPP
    echo "$dir"
}

# on_tty DIR COMMAND...: runs COMMAND in DIR on a pseudo-terminal; its output in $out (carriage
# returns kept: they draw the status line), its exit status in $status.
on_tty() {
    local dir=$1
    shift
    status=0
    out=$(cd "$dir" && TERM=dumb script -qec "$*" /dev/null </dev/null) || status=$?
}
# piped DIR COMMAND...: the same with standard output and standard error into a pipe.
piped() {
    local dir=$1
    shift
    status=0
    out=$(cd "$dir" && "$@" 2>&1 | cat) || status=$?
}
lines() { tr -d '\r' <<<"$out"; }
has() { grep -qF -- "$2" <<<"$(lines)" || fail "$1: no '$2' in:"$'\n'"$out"; }
lacks() { ! grep -qF -- "$2" <<<"$(lines)" || fail "$1: unexpected '$2' in:"$'\n'"$out"; }
status_is() { [ "$status" = "$2" ] || fail "$1: exit status $status, want $2"; }

# ---- on a terminal --------------------------------------------------------------------------
a=$(fixture tty)
on_tty "$a" ./scripts/run one two
what="run from scratch on a terminal"
status_is "$what" 0
has "$what" "==> configure: release preset (log: build/release/configure.log)"
has "$what" "==> build: release preset (log: build/release/build.log)"
grep -qE $'\r\\[[0-9]+/[0-9]+\\] ' <<<"$out" || fail "$what: no ninja status line in:"$'\n'"$out"
has "$what" "args: one two"
[ -s "$a/build/release/configure.log" ] || fail "$what: no configure log"
grep -q "Linking CXX executable" "$a/build/release/build.log" || fail "$what: no whole build log"

on_tty "$a" ./scripts/run one two
what="run on a terminal when all is built"
status_is "$what" 0
[ "$(lines)" = "args: one two" ] || fail "$what: more than the program's output:"$'\n'"$out"

on_tty "$a" ./scripts/test
what="test on a terminal when all is built"
status_is "$what" 0
lacks "$what" "==>"
has "$what" "100% tests passed, 0 tests failed out of 1"

touch "$a/orlix-cli/one.cpp"
on_tty "$a" ./scripts/test
what="test on a terminal after a change"
status_is "$what" 0
lacks "$what" "==> configure"
has "$what" "==> build: release preset"
has "$what" "==> tests: release preset"
has "$what" "100% tests passed, 0 tests failed out of 1"

touch "$a/CMakePresets.json"
on_tty "$a" ./scripts/run
what="run on a terminal after the presets changed"
status_is "$what" 0
has "$what" "==> configure: release preset"
lacks "$what" "==> build"

printf '#error the fixture does not compile\n' >>"$a/orlix-cli/two.cpp"
on_tty "$a" ./scripts/run
what="failing build on a terminal"
status_is "$what" 1
has "$what" "==> build failed; its log, build/release/build.log:"
has "$what" "the fixture does not compile"
lacks "$what" "args:"

# ---- through a pipe -------------------------------------------------------------------------
b=$(fixture pipe)
piped "$b" ./scripts/test
what="test from scratch through a pipe"
status_is "$what" 0
lacks "$what" "==>"
[[ $out != *$'\r'* ]] || fail "$what: a status line in:"$'\n'"$out"
has "$what" "100% tests passed, 0 tests failed out of 1"
grep -q "Linking CXX executable" "$b/build/release/build.log" || fail "$what: no whole build log"

piped "$b" ./scripts/run x
[ "$out" = "args: x" ] || fail "run through a pipe: more than the program's output:"$'\n'"$out"

# A CMake file that fails: on the first configure, and when the build re-runs CMake.
printf 'message(FATAL_ERROR "the fixture does not configure")\n' >>"$b/CMakeLists.txt"
piped "$b" ./scripts/run
what="failing re-configure through a pipe"
status_is "$what" 1
has "$what" "==> build failed; its log, build/release/build.log:"
has "$what" "the fixture does not configure"
c=$(fixture configure)
cp "$b/CMakeLists.txt" "$c/"
piped "$c" ./scripts/run
what="failing configure through a pipe"
status_is "$what" 1
has "$what" "==> configure failed; its log, build/release/configure.log:"
has "$what" "the fixture does not configure"

[ "$failed" -eq 0 ] || exit 1
echo ok
