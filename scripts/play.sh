#!/usr/bin/env bash
# Sets up, builds and opens the game. Arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/app/firecrew "$@"
