#!/usr/bin/env bash
# Fuzzes the scene loader for a bounded time: scripts/fuzz.sh [seconds] (default 60).
# Builds fuzz/scene_loader_fuzz with clang, libFuzzer, ASan and UBSan in build-fuzz/ (or
# $FIRECREW_FUZZ_DIR) and runs it on fuzz/corpus/, seeded with the small scenes of fuzz/seeds/.
# libFuzzer's own output goes to build-fuzz/fuzz.log; the terminal gets a short summary.
# A crash, hang, leak or sanitizer report stops the run with a non-zero status, prints the
# report and leaves the input as build-fuzz/crash-* (or timeout-*, leak-*); replay it with
#   build-fuzz/fuzz/scene_loader_fuzz build-fuzz/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build="${FIRECREW_FUZZ_DIR:-build-fuzz}"
jobs="${FIRECREW_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# -fno-sanitize=function: clang 14 cannot emit that check next to the coverage tables in
# coroutines ("Cannot represent a difference across sections").
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFIRECREW_FUZZ=ON -DFIRECREW_TESTS=OFF -DFIRECREW_BENCH=OFF -DFIRECREW_WERROR="${FIRECREW_WERROR:-OFF}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target scene_loader_fuzz -j "$jobs"

# The seeds are the small scenes in fuzz/seeds/ (read only); what the fuzzer adds stays in
# fuzz/corpus/ (ignored by git) for the next run. Inputs stay under 4 KB, so that the loader
# runs thousands of them a second; mutated copies of whole levels (150-200 KB) ran about 200.
# Seeds copied from content/ by older versions of this script are dropped.
mkdir -p fuzz/corpus
rm -f fuzz/corpus/seed-*

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# libFuzzer's progress lines (thousands in a minute) go to a log; the terminal gets the
# summary, or on a failure the report, the input it left and how to replay it.
log="$build/fuzz.log"
echo "fuzz: $seconds s on the scene loader; libFuzzer's output goes to $log"
status=0
"$build/fuzz/scene_loader_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -dict=fuzz/scene.dict -artifact_prefix="$build/" -print_final_stats=1 fuzz/corpus fuzz/seeds \
  >"$log" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb)' "$log" |
    sed 's/^/fuzz: /'
  echo "fuzz: $(ls fuzz/corpus | wc -l) inputs in fuzz/corpus/, no crash"
  exit 0
fi
echo "fuzz: FAILED (status $status); libFuzzer's report, without its progress lines:" >&2
grep -v -E '^#[0-9]+[[:space:]]' "$log" | tail -n 80 >&2
artifact="$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)"
if [ -n "$artifact" ]; then
  echo "fuzz: the input is $artifact; replay it with:" >&2
  echo "  ASAN_OPTIONS=$ASAN_OPTIONS $build/fuzz/scene_loader_fuzz $artifact" >&2
fi
exit "$status"
