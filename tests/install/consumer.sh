#!/usr/bin/env bash
# Builds the consumer program against an installed orlix-hid and runs it.
#   consumer.sh PATHS cmake|pkg-config [ROOT [PREFIX]]
# ROOT is the scratch root the files were installed or unpacked under (default: the DESTDIR of
# the tree test), PREFIX the prefix inside it (default: the configured one).
. "$(dirname "$0")/common.sh"
mode=$1
r=${2:-$root}
pfx=${3:-$prefix}
out="$work/consumer-$mode-$(basename "$r")"
rm -rf "$out"
mkdir -p "$out"
src="$source_dir/tests/install/consumer"

case $mode in
cmake)
    # Only the scratch root may provide the package: no registry, no system prefixes.
    if ! cmake -S "$src" -B "$out" -G "$generator" -DCMAKE_MAKE_PROGRAM="$make_program" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxx_flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$r$pfx" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
        -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF >"$out/configure.log" 2>&1; then
        cat "$out/configure.log" >&2
        fail "configuring the consumer with find_package(orlix-hid) failed"
        finish
    fi
    found=$(sed -n 's/^orlix-hid_DIR:PATH=//p' "$out/CMakeCache.txt")
    case $found in
    "$r$pfx"/*) ;;
    *) fail "find_package(orlix-hid) found '$found', not the package under $r$pfx" ;;
    esac
    if ! cmake --build "$out" >"$out/build.log" 2>&1; then
        cat "$out/build.log" >&2
        fail "building the consumer failed"
        finish
    fi
    program="$out/orlix-hid-consumer"
    ;;
pkg-config)
    export PKG_CONFIG_SYSROOT_DIR="$r"
    export PKG_CONFIG_PATH="$r$pfx/$libdir/pkgconfig"
    version=$(pkg-config --modversion orlix-hid) || { fail "pkg-config does not find orlix-hid"; finish; }
    [ "$version" = "$project_version" ] || fail "pkg-config says version $version"
    flags=$(pkg-config --cflags --libs orlix-hid)
    program="$out/orlix-hid-consumer"
    # shellcheck disable=SC2086 # flag lists are split on purpose
    if ! "$cxx" -std=c++20 $cxx_flags "$src/main.cpp" $flags $linker_flags -o "$program" \
        >"$out/build.log" 2>&1; then
        cat "$out/build.log" >&2
        fail "compiling the consumer with \`pkg-config --cflags --libs orlix-hid\` ($flags) failed"
        finish
    fi
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

want="Razer Cobra
no Razer device with VID:PID 1532:00a3 found on this system"
got=$("$program") || fail "the consumer exited with status $?"
[ "$got" = "$want" ] || fail "the consumer printed:
$got
instead of:
$want"
finish
