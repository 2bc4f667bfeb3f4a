#!/usr/bin/env bash
# Builds firecrew (scripts/build.sh) and plays the soak run: [hours] of game time (default 8)
# headless with the player bot across every level, over and over. Exits with the run's status
# (0: "soak ok"). Further arguments go to build/bench/soak_bench, e.g. --sample-minutes 5.
set -euo pipefail
cd "$(dirname "$0")/.."
hours="${1:-8}"
shift || true
bash scripts/build.sh
exec build/bench/soak_bench --hours "$hours" "$@"
