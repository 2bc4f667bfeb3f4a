#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer in build-asan/ (or $FIRECREW_ASAN_DIR) and runs every test there.
# Compiles with clang unless $CC/$CXX say otherwise: gcc 12's -fsanitize=vptr miscompiles
# calls through pointers to member functions and crashes correct tests. Runs
# $FIRECREW_JOBS jobs at once (default: all cores). Extra arguments go to ctest.
set -euo pipefail
caller="${FIRECREW_CALLER_DIR:-$PWD}"  # where the user stands, for setup.sh's hint
cd "$(dirname "$0")/.."
FIRECREW_CALLER_DIR="$caller" bash scripts/setup.sh
build="${FIRECREW_ASAN_DIR:-build-asan}"
jobs="${FIRECREW_JOBS:-$(nproc 2>/dev/null || echo 2)}"
export CC="${CC:-clang}" CXX="${CXX:-clang++}"

# Set before the build too: test discovery runs the test binary.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIRECREW_SANITIZE=ON -DFIRECREW_BENCH=OFF \
  -DFIRECREW_WERROR="${FIRECREW_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs"

status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" -E '^Desktop' "$@" || status=$?

# The game under Xvfb. Mesa unloads its GL driver before the leak check runs, and what the
# driver still held then shows up as leaks from "<unknown module>" that no suppression can
# name; preloading the driver keeps it mapped so those blocks stay reachable.
driver="$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)"
LD_PRELOAD="${driver}" ASAN_OPTIONS="${ASAN_OPTIONS}:verify_asan_link_order=0" \
  ctest --test-dir "$build" --output-on-failure -R '^Desktop' "$@" || status=$?
exit "$status"
