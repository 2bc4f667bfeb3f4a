#!/usr/bin/env bash
# Fuzzes the scene loader for a bounded time: scripts/fuzz.sh [seconds] (default 60).
# Builds fuzz/scene_loader_fuzz with clang, libFuzzer, ASan and UBSan in build-fuzz/ (or
# $FIRECREW_FUZZ_DIR) and runs it on fuzz/corpus/, seeded with the small scenes of fuzz/seeds/.
# A crash, hang, leak or sanitizer report stops the run with a non-zero status and leaves
# the input as build-fuzz/crash-* (or timeout-*, leak-*); replay it with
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
"$build/fuzz/scene_loader_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -dict=fuzz/scene.dict -artifact_prefix="$build/" -print_final_stats=1 fuzz/corpus fuzz/seeds
