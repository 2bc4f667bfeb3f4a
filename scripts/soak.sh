#!/usr/bin/env bash
# Builds firecrew (scripts/build.sh) and plays the soak run: [hours] of game time (default 8)
# headless with the player bot across every level, over and over. Exits with the run's status
# (0: "soak ok"). Further arguments go to build/bench/soak_bench, e.g. --sample-minutes 5.
#
#   scripts/soak.sh --chaos [hours] [seed]
# plays the chaos player instead (firecrew --chaos) for that much game time, in sessions of
# random length on one data folder, the ad modes in turn: each session quits at a random moment (the quit saves)
# and the next one starts from what it left, as a player who keeps coming back (the chaos
# player moves the device clock too, so sessions meet clocks set back and ahead). Every session
# checks the game's invariants; the first one broken stops the soak with status 1 and its line.
set -euo pipefail
caller="${FIRECREW_CALLER_DIR:-$PWD}"  # where the user stands, for setup.sh's hint
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "--chaos" ]]; then
  hours="${2:-8}"
  seed="${3:-1}"
  FIRECREW_CALLER_DIR="$caller" bash scripts/build.sh
  # The folder through a linked parent (a home under a linked /home), beside files named
  # like backups that hold no record: the game must never restore or delete them.
  root="$(mktemp -d "${TMPDIR:-/tmp}/fc_chaos_soak.XXXXXX")"
  trap 'rm -rf "$root"' EXIT
  mkdir -p "$root/home/firecrew"
  ln -s home "$root/linked"
  data="$root/linked/firecrew"
  : >"$data/prefs.db.backup-20990101-000000"
  echo "not a record" >"$data/prefs.db.backup-20990101-000001"
  RANDOM="$seed"
  total=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
  played=0
  session=0
  while ((played < total)); do
    length=$((30 + RANDOM % 900))  # half a minute to a quarter hour of game time
    ((length > total - played)) && length=$((total - played))
    session=$((session + 1))
    modes=(fill nofill flaky)
    ads="${modes[session % 3]}"
    if ! out="$(build/app/firecrew --headless --chaos --seed "$((seed * 1000 + session))" --ads "$ads" \
                --seconds "$length" --data-dir "$data" 2>&1)"; then
      grep -v '^\[info\]' <<<"$out" | tail -5
      echo "soak FAILED in session $session after $played s of game time"
      exit 1
    fi
    played=$((played + length))
    echo "session $session: $length s, $played s in all, $(grep -c 'cleared at' <<<"$out") levels cleared"
  done
  if [[ ! -e "$data/prefs.db.backup-20990101-000000" || "$(cat "$data/prefs.db.backup-20990101-000001")" != "not a record" ]]; then
    echo "soak FAILED: a file named like a backup was deleted or changed"
    exit 1
  fi
  echo "soak ok: $session sessions, $played s of game time"
  exit 0
fi
hours="${1:-8}"
shift || true
FIRECREW_CALLER_DIR="$caller" bash scripts/build.sh -DFIRECREW_BENCH=ON
exec build/bench/soak_bench --hours "$hours" "$@"
