# Shared by the installation tests: sourced with the path of paths.sh as the first argument.
set -eEuo pipefail
# A command that fails outside a check ends the test; say which one.
trap 'echo "FAIL: line $LINENO: \`$BASH_COMMAND\` exited with status $?" >&2' ERR
# shellcheck source=/dev/null
paths_file=$1
. "$paths_file"
shift

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}
skip() {
    echo "SKIP: $*"
    exit 77
}
finish() {
    [ "$failed" -eq 0 ] || exit 1
    echo "ok"
}

# Compares two word lists as sets: `same_words WHAT ACTUAL EXPECTED`.
same_words() {
    local a e
    a=$(tr ' ' '\n' <<<"$2" | sed '/^$/d' | sort)
    e=$(tr ' ' '\n' <<<"$3" | sed '/^$/d' | sort)
    [ "$a" = "$e" ] || fail "$1: got [$(echo $a)], want [$(echo $e)]"
}

# The names of the "Commands:" section of a help text, `help` included.
help_commands() {
    sed -n '/^Commands:/,/^$/p' | awk 'NF && $1 != "Commands:" {print $1}'
}

# Every option spelling of the "Options:" section of a help text.
help_options() {
    sed -n '/^Options:/,/^$/p' | sed '1d' | sed -E 's/^ +//; s/  .*//' |
        grep -oE -- '--?[A-Za-z][A-Za-z-]*'
}

zsh_dir() {
    if [ "$1" = /usr ]; then echo vendor-completions; else echo site-functions; fi
}
