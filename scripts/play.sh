#!/usr/bin/env bash
# Sets up, builds and opens the game. Arguments go to the game (try --help).
set -euo pipefail
caller="${FIRECREW_CALLER_DIR:-$PWD}"  # where the user stands, for setup.sh's hint
cd "$(dirname "$0")/.."
FIRECREW_CALLER_DIR="$caller" FIRECREW_QUIET_BUILD=1 bash scripts/build.sh
exec ./build/app/firecrew "$@"
