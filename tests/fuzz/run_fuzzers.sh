#!/usr/bin/env bash
# Builds the puzzle reader's fuzz targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in a build directory of their own, and runs each for a bounded time.
# Usage: run_fuzzers.sh [seconds per target, default 60]
# Environment: TAVIK_FUZZ_BUILD_DIR (default <source>/build-fuzz), TAVIK_FUZZ_JOBS (default 4).
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=${TAVIK_FUZZ_BUILD_DIR:-$source_dir/build-fuzz}
seconds=${1:-60}
jobs=${TAVIK_FUZZ_JOBS:-4}

sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$source_dir" -B "$build_dir" \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$sanitizers -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DTAVIK_FUZZ=ON -DTAVIK_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target fuzz_block_form fuzz_grid_form -j "$jobs"

work_dir="$build_dir/fuzz-work"
mkdir -p "$work_dir"
# Nothing of the game's goes to the player's own cache.
export XDG_CACHE_HOME="$work_dir/cache"
status=0
for form in block grid; do
    case $form in
    block) seeds=("$source_dir"/tests/fixtures/*.pzq) ;;
    grid) seeds=("$source_dir"/tests/fixtures/*.txt) ;;
    esac
    corpus="$work_dir/corpus-$form"
    artifacts="$work_dir/artifacts-$form/"
    drive="$work_dir/drive-$form"
    mkdir -p "$corpus" "$artifacts" "$drive"
    cp -n "${seeds[@]}" "$corpus"/ 2>/dev/null || true
    echo "fuzzing the $form form for $seconds s"
    if ! TAVIK_FUZZ_DIR="$drive" "$build_dir/tests/fuzz/fuzz_${form}_form" \
        -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" >"$work_dir/$form.log" 2>&1; then
        tail -n 60 "$work_dir/$form.log" >&2
        echo "the $form form fuzzer found a fault; inputs are in $artifacts" >&2
        status=1
    else
        grep -E '^stat::number_of_executed_units|^Done ' "$work_dir/$form.log" || true
    fi
done
exit $status
