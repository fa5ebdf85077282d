#!/usr/bin/env bash
# Builds the fuzz targets (the game's two puzzle forms, the key script reader, the tool's .non
# form) with clang under AddressSanitizer and UndefinedBehaviorSanitizer in a build directory of
# their own, and runs each for a bounded time.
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
cmake --build "$build_dir" --target fuzz_block_form fuzz_grid_form fuzz_key_script fuzz_non_form -j "$jobs"

work_dir="$build_dir/fuzz-work"
mkdir -p "$work_dir"
status=0
for form in block grid non; do
    case $form in
    block) seeds=("$source_dir"/tests/fixtures/*.pzq) ;;
    grid) seeds=("$source_dir"/tests/fixtures/*.txt) ;;
    non) seeds=("$source_dir"/tests/fixtures/*.non) ;;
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

# The key script reader: seeds of every kind of token, and of the faults it reports.
corpus="$work_dir/corpus-key-script"
artifacts="$work_dir/artifacts-key-script/"
mkdir -p "$corpus" "$artifacts"
printf '%s' '0Right Space # a comment
S-Tab C-x F10 "cat.pzq" Enter shot=a.png shot=b.pbm text=c.txt' >"$corpus/good"
printf '%s' '1Esc "say \"hi\" \\" x' >"$corpus/escapes"
printf '%s' '2Up
Sideways' >"$corpus/unknown"
printf '%s' '3"no end' >"$corpus/unclosed"
echo "fuzzing the key script reader for $seconds s"
if ! "$build_dir/tests/fuzz/fuzz_key_script" \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" >"$work_dir/key-script.log" 2>&1; then
    tail -n 60 "$work_dir/key-script.log" >&2
    echo "the key script fuzzer found a fault; inputs are in $artifacts" >&2
    status=1
else
    grep -E '^stat::number_of_executed_units|^Done ' "$work_dir/key-script.log" || true
fi
exit $status
