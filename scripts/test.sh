#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
export FIRECREW_CALLER_DIR="${FIRECREW_CALLER_DIR:-$PWD}"  # for setup.sh's hint
cd "$(dirname "$0")/.."
bash scripts/build.sh
jobs="$(nproc 2>/dev/null || echo 2)"
ctest --test-dir build --output-on-failure -j "$jobs"
