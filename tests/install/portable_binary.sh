#!/usr/bin/env bash
# The program of the release archive runs on any distribution with glibc 2.35 or later and
# systemd's libudev: it needs no other shared library and no newer glibc symbol.
. "$(dirname "$0")/common.sh"
case " $cxx_flags $linker_flags " in
*-fsanitize*) skip "sanitizer build: the release archive is made and checked by the release suite" ;;
esac
for tool in readelf objdump; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (binutils)"
done
archive=$(ls "$archive_dir"/orlix-*-linux.tar.gz 2>/dev/null | head -n 1)
[ -n "$archive" ] || { fail "no release archive in $archive_dir (install.release-archive)"; finish; }
bin="$work/portable-orlix"
tar -xzOf "$archive" --wildcards '*/bin/orlix' >"$bin"
chmod +x "$bin"

needed=$(readelf -dW "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for lib in $needed; do
    case $lib in
    libc.so.6 | ld-linux-x86-64.so.2 | libudev.so.1) ;;
    *) fail "needs $lib; only libc.so.6, ld-linux-x86-64.so.2 and libudev.so.1 are allowed" ;;
    esac
done
grep -qx libudev.so.1 <<<"$needed" || fail "does not need libudev.so.1: hidapi is not linked in?"

newest=$(objdump -TW "$bin" | grep -oE 'GLIBC_[0-9]+(\.[0-9]+)+' | sed 's/GLIBC_//' | sort -uV | tail -n 1)
[ -n "$newest" ] || fail "no versioned glibc symbol found"
if [ -n "$newest" ] && [ "$(printf '%s\n' "$newest" 2.35 | sort -V | tail -n 1)" != 2.35 ]; then
    fail "needs glibc $newest: $(objdump -TW "$bin" | grep -E "GLIBC_$newest" | awk '{print $NF}' | sort -u | tr '\n' ' ')"
fi
echo "NEEDED: $(echo $needed); newest glibc symbol version: $newest"

# The build the archive came from carries the release preset's hardening.
bash "$(dirname "$0")/hardening.sh" "$paths_file" "$bin" || failed=1
finish
