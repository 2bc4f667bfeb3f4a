#!/usr/bin/env bash
# The balance report: plays the game headless with the tidy bot over many seeds at once (one
# run per core, each on its own throw-away data folder) and turns the play logs into figures,
# a CSV and plots (scripts/balance_report.py).
#
#   bash scripts/balance.sh [runs] [game-seconds] [--rounds N] [--content DIR ...] [--chaos] [--jobs N] [--out DIR]
#
#   runs            runs per content folder, seeds 1..runs (default 100)
#   game-seconds    game time of each run (default 1500: the whole game and its last finale;
#                   with --rounds N, 1100 × N: N rounds of the three buildings)
#   --rounds N      report rounds 1 to N (the bot presses Play again after each round)
#   --content DIR   content folder to play (default: content/); give two to compare them
#   --chaos         play with the chaos player instead of the tidy bot
#   --jobs N        runs at once (default: the number of cores)
#   --out DIR       report folder (default: build/balance/<date-time>)
#
# FIRECREW=path/to/firecrew plays that executable instead of building build/app/firecrew.
# Exit status 1 when a run failed, after the report is written; 2 for a wrong argument.
set -euo pipefail
caller="${FIRECREW_CALLER_DIR:-$PWD}"  # where the user stands, for setup.sh's hint
cd "$(dirname "$0")/.."

usage() { echo "balance: $1 (usage: scripts/balance.sh [runs] [game-seconds] [--rounds N] [--content DIR ...] [--chaos] [--jobs N] [--out DIR])" >&2; exit 2; }

runs=100
seconds=""
rounds=1
contents=()
player=--autoplay
jobs="$(nproc 2>/dev/null || echo 2)"
out=""
positional=0
while [ $# -gt 0 ]; do
  case "$1" in
    --content) [ $# -ge 2 ] || usage "--content needs a folder"; contents+=("$2"); shift 2 ;;
    --chaos) player=--chaos; shift ;;
    --rounds) [ $# -ge 2 ] || usage "--rounds needs a number"; rounds="$2"; shift 2 ;;
    --jobs) [ $# -ge 2 ] || usage "--jobs needs a number"; jobs="$2"; shift 2 ;;
    --out) [ $# -ge 2 ] || usage "--out needs a folder"; out="$2"; shift 2 ;;
    -h | --help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) usage "unknown option $1" ;;
    *)
      case $positional in
        0) runs="$1" ;;
        1) seconds="$1" ;;
        *) usage "one count of runs and one of game seconds, got also $1" ;;
      esac
      positional=$((positional + 1))
      shift
      ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || usage "runs must be a whole number above 0, got $runs"
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || usage "--rounds must be a whole number above 0, got $rounds"
[ -n "$seconds" ] || { [ "$rounds" -gt 1 ] && seconds=$((1100 * rounds)); } || seconds=1500
[[ "$seconds" =~ ^[0-9]+([.][0-9]+)?$ && "$seconds" != 0 ]] || usage "game-seconds must be a number above 0, got $seconds"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || usage "--jobs must be a whole number above 0, got $jobs"
[ ${#contents[@]} -gt 0 ] || contents=("content")

# Debian's python3 with python3-matplotlib (scripts/setup.sh), whatever else is on the PATH.
python=/usr/bin/python3
if [ -z "${FIRECREW:-}" ]; then
  FIRECREW_CALLER_DIR="$caller" bash scripts/build.sh >/dev/null
  FIRECREW="$PWD/build/app/firecrew"
fi
[ -x "$FIRECREW" ] || usage "no game executable at $FIRECREW"

# One label per content folder: its name, made unique by its position when two share it.
labels=()
for i in "${!contents[@]}"; do
  dir="${contents[$i]}"
  [ -f "$dir/build.json" ] || usage "no content folder at $dir (expected $dir/build.json)"
  contents[$i]="$(cd "$dir" && pwd)"
  label="$(basename "${contents[$i]}")"
  for l in "${labels[@]}"; do [ "$l" != "$label" ] || label="$label-$((i + 1))"; done
  labels+=("$label")
done

[ -n "$out" ] || out="build/balance/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# One run: variant index and seed. Its play log and exit status go to the report's logs/;
# the console only when the run failed.
run_one() {
  local labels contents
  mapfile -t labels <"$scratch/labels"
  mapfile -t contents <"$scratch/contents"
  local label="${labels[$1]}" seed="$2"
  local logs="$out/logs/$label" data="$scratch/$1-$2"
  local status=0
  "$FIRECREW" --headless "$player" --seconds "$seconds" --seed "$seed" --content "${contents[$1]}" \
    --data-dir "$data" --play-log "$logs/seed-$seed.jsonl" >"$data.console" 2>&1 || status=$?
  [ "$status" -eq 0 ] || cp "$data.console" "$logs/seed-$seed.console"
  rm -rf "$data" "$data.console"
  echo "$status" >"$logs/seed-$seed.status"
}
export -f run_one
export FIRECREW player seconds out scratch
printf '%s\n' "${labels[@]}" >"$scratch/labels"
printf '%s\n' "${contents[@]}" >"$scratch/contents"

total=$((runs * ${#labels[@]}))
for label in "${labels[@]}"; do
  rm -rf "$out/logs/$label"
  mkdir -p "$out/logs/$label"
done
start=$SECONDS
for v in "${!labels[@]}"; do
  for seed in $(seq 1 "$runs"); do echo "$v $seed"; done
done | xargs -P "$jobs" -n 2 bash -c 'run_one "$@"' _ &
players=$!

progress() {
  local done
  done=$(find "$out/logs" -name '*.status' | wc -l)
  printf '\rbalance: %d/%d runs done (%d s)' "$done" "$total" $((SECONDS - start)) >&2
}
while kill -0 "$players" 2>/dev/null; do
  progress
  sleep 0.5
done
wait "$players" || true
progress
echo >&2

args=()
for i in "${!labels[@]}"; do args+=("${labels[$i]}=${contents[$i]}"); done
"$python" scripts/balance_report.py "$out" --rounds "$rounds" "${args[@]}"
echo "balance report: $out/summary.md"
# A run that failed (the chaos player found a broken invariant, the game crashed) is a finding:
# its console is kept next to its play log, and the status says so.
failed=0
for f in "$out"/logs/*/*.status; do [ "$(cat "$f")" = 0 ] || failed=$((failed + 1)); done
if [ "$failed" -gt 0 ]; then
  echo "balance: $failed of $total runs failed (their consoles are in $out/logs/)" >&2
  exit 1
fi
