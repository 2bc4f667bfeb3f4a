#!/usr/bin/env bash
# Configures and builds firecrew in build/ (Release with debug info). Extra arguments go to CMake
# (the benchmark programs are left out unless one of them is -DFIRECREW_BENCH=ON).
# FIRECREW_WERROR=ON makes every compiler warning an error (CI).
# FIRECREW_QUIET_BUILD=1 shows one progress line instead of the build tool's lines; their
# whole text goes to build/build.log, and a failed build still shows its errors.
set -euo pipefail
caller="${FIRECREW_CALLER_DIR:-$PWD}"  # where the user stands, for setup.sh's hint
cd "$(dirname "$0")/.."
FIRECREW_CALLER_DIR="$caller" bash scripts/setup.sh
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIRECREW_WERROR="${FIRECREW_WERROR:-OFF}" \
  -DFIRECREW_BENCH=OFF "$@" >/dev/null
if [ "${FIRECREW_QUIET_BUILD:-0}" != 1 ]; then
  exec cmake --build build -j "$jobs"
fi

log=build/build.log
# Ninja's "[done/total] ..." lines become one line: rewritten in place on a terminal, printed
# once otherwise. Nothing is printed when there is nothing to build.
progress() {
  local tty=0 shown=0 line
  [ -t 1 ] && tty=1
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    # CMake's own steps (the glob check, a re-run) are not the game's build.
    [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\]\ (Re-checking|Re-running) ]] && continue
    [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    if ((tty)); then
      printf '\rfirecrew: building %s/%s' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    elif ((!shown)); then
      printf 'firecrew: building the game (%s steps; the build log is %s)\n' "${BASH_REMATCH[2]}" "$log"
    fi
    shown=1
  done
  ((tty && shown)) && printf '\n'
  return 0
}
: >"$log"
if ! cmake --build build -j "$jobs" 2>&1 | progress; then
  echo "firecrew: the build failed; its errors (the whole log is $log):" >&2
  # From the first failed step on, without the other steps' progress lines.
  sed -n '/^FAILED: /,$p' "$log" | grep -v -E '^\[[0-9]+/[0-9]+\] ' >&2 || tail -n 40 "$log" >&2
  exit 1
fi
