#!/usr/bin/env bash
# Sets up, builds and opens the game. Arguments go to the game (try --help).
set -euo pipefail
export FIRECREW_CALLER_DIR="${FIRECREW_CALLER_DIR:-$PWD}"  # for setup.sh's hint
cd "$(dirname "$0")/.."
FIRECREW_QUIET_BUILD=1 bash scripts/build.sh
exec ./build/app/firecrew "$@"
