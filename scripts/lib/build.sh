# Sourced by scripts/run and scripts/test from the top of the source tree: installs what is
# missing, then configures and builds one preset.
#
# Each step keeps its whole output in a log in the preset's build directory and shows that log
# when it fails. On a terminal (standard error) a step that has work to do says so on a line
# of its own, and the build shows ninja's status line in place; when everything is already
# built, and whenever standard error is not a terminal, nothing is printed unless a step fails.

# The status filter at the end of the build's pipeline runs in this shell, so that it can
# record that it printed a step (scripts run without job control, where lastpipe works).
shopt -s lastpipe
build_tty=0
[ -t 2 ] && build_tty=1
build_shown=0  # set once a step line was printed

# step TEXT: one progress line, on a terminal only.
step() {
  ((build_tty)) || return 0
  printf '==> %s\n' "$1" >&2
  build_shown=1
}

# step_failed WHAT LOG: shows the log of a failed step.
step_failed() {
  {
    printf '==> %s failed; its log, %s:\n' "$1" "$2"
    cat "$2"
  } >&2
}

# status_width: the width left for ninja's status line.
status_width() {
  local cols
  cols=$(stty size <&2 2>/dev/null | cut -d' ' -f2) || true
  [[ $cols =~ ^[0-9]+$ && $cols -gt 1 ]] || cols=${COLUMNS:-80}
  echo $((cols - 1))
}

# show_status STEP: passes ninja's output through to standard output and shows its status
# lines ("[3/63] Building ...") one over the other on the terminal, the first one after the
# step line STEP.
show_status() {
  local line width=0 shown=0
  while IFS= read -r line; do
    printf '%s\n' "$line"
    # [0/N] is ninja's check of the build files, which runs even when all is built.
    [[ $line =~ ^\[[1-9][0-9]*/[0-9]+\] ]] || continue
    if ((!shown)); then
      step "$1"
      width=$(status_width)
      shown=1
    fi
    printf '\r%-*.*s' "$width" "$width" "$line" >&2
  done
  ((!shown)) || printf '\n' >&2
}

# build_step PRESET LOG: builds PRESET with its output in LOG, through show_status on a terminal.
build_step() {
  if ((build_tty)); then
    cmake --build --preset "$1" 2>&1 | show_status "build: $1 preset (log: $2)" >"$2"
  else
    cmake --build --preset "$1" >"$2" 2>&1
  fi
}

# build_preset PRESET: dependencies, configure and build of PRESET, in build/PRESET.
build_preset() {
  local preset=$1 dir=build/$1
  ./scripts/deps
  mkdir -p "$dir"
  # Once configured, the build re-runs CMake by itself when a CMake file changes; only the
  # presets' own values need a configure. A needless one would also stamp a new build time
  # into the program and so rebuild it on every run.
  if [ ! -f "$dir/CMakeCache.txt" ] || [ CMakePresets.json -nt "$dir/CMakeCache.txt" ]; then
    step "configure: $preset preset (log: $dir/configure.log)"
    if ! cmake --preset "$preset" >"$dir/configure.log" 2>&1; then
      step_failed configure "$dir/configure.log"
      return 1
    fi
  fi
  if ! build_step "$preset" "$dir/build.log"; then
    step_failed build "$dir/build.log"
    return 1
  fi
}
