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

# The browser build and its test (scripts/web.sh, tests/web): Debian's emscripten, the source
# packages of the libraries it builds for the web (apt-get source: dpkg-dev and a deb-src
# entry), pyftsubset (python3-fonttools) for the fonts' subset, Debian's chromium, and node with npm
# for the pinned browser driver.
WEB_PACKAGES=(emscripten chromium nodejs dpkg-dev python3-fonttools)
# npm is its own package in Debian; a node from elsewhere brings its own npm.
command -v npm >/dev/null 2>&1 || WEB_PACKAGES+=(npm)
PACKAGES+=("${WEB_PACKAGES[@]}")
WEB_SOURCES=/etc/apt/sources.list.d/firecrew-deb-src.sources
need_sources=0
if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then need_sources=1; fi

# The browser test's driver, pinned in tests/web/package-lock.json (no root needed).
web_npm() {
  local dir
  dir="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
  [ -f "$dir/node_modules/.package-lock.json" ] && cmp -s "$dir/package-lock.json" "$dir/node_modules/.lock-copy" && return 0
  command -v npm >/dev/null 2>&1 || return 0
  echo "firecrew setup: installing the browser test's npm packages (tests/web)"
  (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null) &&
    cp "$dir/package-lock.json" "$dir/node_modules/.lock-copy"
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ "$need_sources" -eq 0 ]; then
  web_npm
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
  [ "$need_sources" -eq 1 ] && missing+=("(deb-src entry for bookworm)")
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
# The browser build's libraries come from Debian's source packages.
add_sources() {
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm" "Components: main" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" >"$WEB_SOURCES"
}
[ "$need_sources" -eq 1 ] && phase "adding the deb-src entry for the web libraries" add_sources
phase "reading the package lists" apt-get update
if [ ${#missing[@]} -gt 0 ]; then
  phase "downloading the packages" apt-get install -y --no-install-recommends --download-only "${missing[@]}"
  phase "installing the packages" apt-get install -y --no-install-recommends "${missing[@]}"
fi
web_npm
echo "firecrew setup: done"
