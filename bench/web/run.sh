#!/usr/bin/env bash
# The browser build's benchmarks: builds the game for the web with the bench programs (the bare
# SDL2 + WebGL2 page, the step bench), the step bench natively, and prints each figure with
# its parts (bench/README.md, "The browser build").
#   bash bench/web/run.sh [--rounds N] [--steady-seconds S] [--frames N] [--port P]
# FIRECREW_JOBS caps the build's jobs (4 unless set); FIRECREW_BUILD is the native build folder
# (build unless set; configured if it is not yet).
set -euo pipefail
cd "$(dirname "$0")/../.."
export FIRECREW_JOBS="${FIRECREW_JOBS:-4}"
native="${FIRECREW_BUILD:-build}"

FIRECREW_JOBS="$FIRECREW_JOBS" bash scripts/web_build.sh -DFIRECREW_WEB_BENCH=ON
cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIRECREW_BENCH=ON >/dev/null
cmake --build "$native" -j "$FIRECREW_JOBS" --target web_step_bench >/dev/null

# What the local server serves: the game's page as shipped, and the bench programs with their page.
site=build-web/bench-site
rm -rf "$site"
mkdir -p "$site"
ln -s ../game/app "$site/game"
ln -s ../game/bench/web "$site/bench"
cp bench/web/page.html build-web/game/bench/web/page.html

exec node bench/web/run.mjs --site "$site" --native "$native/bench/web/web_step_bench" "$@"
