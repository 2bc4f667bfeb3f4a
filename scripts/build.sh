#!/usr/bin/env bash
# Configures and builds firecrew in build/ (Release with debug info). Extra arguments go to CMake.
# FIRECREW_WERROR=ON makes every compiler warning an error (CI).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIRECREW_WERROR="${FIRECREW_WERROR:-OFF}" "$@" >/dev/null
cmake --build build -j "$jobs"
