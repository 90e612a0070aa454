#!/usr/bin/env bash
# Runs the udev rows with the binary under test and all their scratch files below a directory
# of mode 0700 owned by root, as a checkout made in a mktemp -d directory or in /root has them:
# the rows that run as user nobody must still reach the binary and the fake programs.
#   udev_private_parent.sh CLI_TESTS ORLIX SCRATCH
set -euo pipefail
tests=$1 orlix=$2 scratch=$3
if [ "$(id -u)" != 0 ]; then
    echo "needs root: the udev rows mount overlays in private mount namespaces" >&2
    exit 77
fi
rm -rf "$scratch"
mkdir -p "$scratch/private"
chmod 0700 "$scratch/private"
cp "$orlix" "$scratch/private/orlix"
ORLIX_TEST_ORLIX="$scratch/private/orlix" ORLIX_TEST_TMP="$scratch/private/tmp" \
    "$tests" --gtest_filter='Udev*' --gtest_brief=1
