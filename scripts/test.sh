#!/usr/bin/env bash
# Sets up, builds and runs every test: the native suite, then the browser build in Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
jobs="$(nproc 2>/dev/null || echo 2)"
ctest --test-dir build --output-on-failure -j "$jobs"
# The browser build, played in headless Chromium.
bash scripts/web_test.sh

