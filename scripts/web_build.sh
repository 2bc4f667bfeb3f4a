#!/usr/bin/env bash
# Builds the browser build into build-web/game/app (the page, firecrew.js, firecrew.wasm and
# the preloaded content): the web libraries once (scripts/web_deps.sh), then the game with
# Debian's emscripten (single-threaded, WebGL2, no tests or benchmarks).
# FIRECREW_WERROR=ON makes every compiler warning an error (CI).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emscripten's tools need acorn from Debian's node modules
bash scripts/web_deps.sh
jobs="${FIRECREW_JOBS:-$(nproc 2>/dev/null || echo 2)}"  # FIRECREW_JOBS caps it on a shared machine
emcmake cmake -S . -B build-web/game -G Ninja -DCMAKE_BUILD_TYPE=Release -DFIRECREW_TESTS=OFF -DFIRECREW_BENCH=OFF \
  -DFIRECREW_WERROR="${FIRECREW_WERROR:-OFF}" "$@" >/dev/null
cmake --build build-web/game -j "$jobs"
