#!/usr/bin/env bash
# Builds and runs every test: the normal build (its start-up, open-game and
# shut-down GUI tests once more with the accessibility bridge on), the
# sanitizer build (any AddressSanitizer or UndefinedBehaviorSanitizer report
# fails it), the bounded fuzz run and a smoke run of the benchmarks.
# Usage: tools/test.sh [fuzz-seconds-per-target]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
fuzz_secs=${1:-20}
export LC_ALL=C
# The editor's tests open real windows: on a virtual display, with
# settings in memory and no accessibility bus.
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
gui=(xvfb-run -a)

echo "== build"
cmake -G Ninja -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j "$jobs"
echo "== tests"
"${gui[@]}" ctest --test-dir build --output-on-failure -j "$jobs"
echo "== GUI tests with the accessibility bridge on"
tools/a11y-test.sh build

echo "== sanitizer build"
cmake -G Ninja -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZOREL_SANITIZE=ON >/dev/null
ninja -C build-asan -j "$jobs"
echo "== sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$top/tools/lsan-gui.supp":print_suppressions=0 \
  "${gui[@]}" ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz build"
cmake -G Ninja -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZOREL_FUZZ=ON >/dev/null
ninja -C build-fuzz -j "$jobs"
echo "== fuzz run"
fuzz/run.sh build-fuzz "$fuzz_secs"

if [ -x tools/bench-smoke.sh ]; then
  echo "== benchmark smoke run"
  tools/bench-smoke.sh build
fi
echo "== all tests passed"
