#!/usr/bin/env bash
# Installs every Debian package firecrew needs to build, run and test.
# As root it runs apt-get itself, one line per phase on the terminal and the package tools'
# own output in a log file ($FIRECREW_SETUP_LOG, default /tmp/firecrew-setup.log) whose end is
# shown only when a phase fails. Otherwise it names the missing packages and stops.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config make
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev libgl1-mesa-dri
  libglm-dev librecast-dev libbullet-dev nlohmann-json3-dev libsqlite3-dev
  libcli11-dev libstb-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool clang libclang-rt-14-dev
  python3 python3-matplotlib
  # llvm-symbolizer: file and line in sanitizer and fuzzer reports instead of bare addresses.
  llvm
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  # The hint names this script as seen from where the user typed the command (the scripts
  # that call this one change to the source tree first and pass that folder on).
  here="${FIRECREW_CALLER_DIR:-$PWD}"
  self="$(realpath "$0")"
  case "$self" in
    "$(realpath "$here")"/*) self="$(realpath --relative-to="$here" "$self")" ;;
  esac
  [ ${#missing[@]} -eq 1 ] && what="package ${missing[0]}; install it" || what="packages ${missing[*]}; install them"
  echo "firecrew setup: missing $what with: sudo bash $(printf '%q' "$self")" >&2
  exit 1
fi

count="${#missing[@]} packages"
[ ${#missing[@]} -eq 1 ] && count="1 package"
log="${FIRECREW_SETUP_LOG:-${TMPDIR:-/tmp}/firecrew-setup.log}"
: >"$log"
echo "firecrew setup: installing $count; the package tools write to $log"

# Runs one phase with its output in the log; on failure shows the log's end and stops.
phase() {
  local what="$1"
  shift
  echo "firecrew setup: $what"
  if ! "$@" >>"$log" 2>&1; then
    echo "firecrew setup: $what failed; the end of $log:" >&2
    tail -n 25 "$log" >&2
    exit 1
  fi
}

export DEBIAN_FRONTEND=noninteractive
phase "reading the package lists" apt-get update
phase "downloading the packages" apt-get install -y --no-install-recommends --download-only "${missing[@]}"
phase "installing the packages" apt-get install -y --no-install-recommends "${missing[@]}"
echo "firecrew setup: done"
