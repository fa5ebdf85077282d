#!/usr/bin/env bash
# Builds and runs every test: the normal build, a pass under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$top/tools/install-deps.sh"

echo "== build and test"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIK_WERROR=ON >/dev/null
cmake --build "$top/build" -j"$jobs"
ctest --test-dir "$top/build" --output-on-failure -j"$jobs"

echo "== benchmarks, a few runs each (figures only, no limits enforced)"
bash "$top/bench/run.sh" --short "$top/build"

echo "== sanitizers"
cmake -S "$top" -B "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DTAVIK_WERROR=ON \
    -DTAVIK_SANITIZE=ON -DTAVIK_BENCH=OFF >/dev/null
cmake --build "$top/build-sanitize" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$top/build-sanitize" --output-on-failure -j"$jobs"

if [ -f "$top/tests/fuzz/run_fuzzers.sh" ]; then
    echo "== fuzzing"
    bash "$top/tests/fuzz/run_fuzzers.sh"
fi
echo "== all tests passed"
