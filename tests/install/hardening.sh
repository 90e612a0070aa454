#!/usr/bin/env bash
# Checks that the built orlix (or the program given after the paths file) carries the
# distribution's hardening: immediate binding and a read-only relocation segment, the stack
# protector, and fortified C library calls.
. "$(dirname "$0")/common.sh"
bin=${1:-$orlix_bin}
case " $cxx_flags " in
*-D_FORTIFY_SOURCE=*) ;;
*) skip "not a hardened build (the release preset is)" ;;
esac
for tool in readelf objdump; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (binutils)"
done

dynamic=$(readelf -dW "$bin")
grep -qE '\(FLAGS\) +.*BIND_NOW' <<<"$dynamic" || fail "no BIND_NOW in the dynamic section"
grep -qE '\(FLAGS_1\) +Flags: .*NOW' <<<"$dynamic" || fail "no NOW in FLAGS_1"
readelf -lW "$bin" | grep -qE '^ +GNU_RELRO ' || fail "no GNU_RELRO segment"

symbols=$(objdump -TW "$bin")
grep -qE ' __stack_chk_fail$' <<<"$symbols" || fail "no stack protector (__stack_chk_fail)"
fortified=$(grep -oE ' __[a-z0-9_]+_chk$' <<<"$symbols" | grep -v __stack_chk_fail | tr -d ' ' || true)
[ -n "$fortified" ] || fail "no fortified C library calls (__*_chk)"
finish
