#!/usr/bin/env bash
# The README's per-model lighting table is the one orlix-docgen makes from the catalogue.
#   readme_lighting.sh ORLIX-DOCGEN README OUT
set -euo pipefail
docgen=$1 readme=$2 out=$3
"$docgen" --lighting-table "$out"
if ! sed -n '/^<!-- lighting table: begin -->$/,/^<!-- lighting table: end -->$/p' "$readme" |
    sed '1d;$d' | diff -u "$out" -; then
    echo "README.md: the lighting table differs from the catalogue;" \
        "regenerate it with orlix-docgen --lighting-table FILE" >&2
    exit 1
fi
