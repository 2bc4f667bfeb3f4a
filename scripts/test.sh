#!/usr/bin/env bash
# Sets up, builds and runs every test: the native suite, then the browser build in Chromium.
set -euo pipefail
caller="${FIRECREW_CALLER_DIR:-$PWD}"  # where the user stands, for setup.sh's hint
cd "$(dirname "$0")/.."
FIRECREW_CALLER_DIR="$caller" bash scripts/build.sh
jobs="$(nproc 2>/dev/null || echo 2)"
ctest --test-dir build --output-on-failure -j "$jobs"
# The browser build, played in headless Chromium.
bash scripts/web_test.sh

