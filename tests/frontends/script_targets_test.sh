#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Files a headless run reads its keys from or writes pictures and text to must be regular files,
# or at least never make the run wait: a FIFO (or a device) as a shot= or text= target, or a
# FIFO that nobody writes to as --keys=, is refused with one line on standard error and status
# 2 before the game starts (or, for a piped script, where the target stands); no run blocks. A
# FIFO with a writer, and --keys=- from a pipe, are read as before.
# Usage: script_targets_test.sh TAVIK_BINARY SOURCE_DIR
set -euo pipefail
tavik=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d /tmp/tavik-targets.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data
mkdir -p "$HOME" "$work/game"
cp "$source_dir/puzzles/HOUSE.PZQ" "$work/game/"
cd "$work/game"

fail() {
    echo "script targets test: FAIL: $*" >&2
    exit 1
}

# expect_refusal LABEL WORD COMMAND...: within 10 s, status 2, one line on standard error that
# names WORD, and no game played (no TAVIK.ENV written).
expect_refusal() {
    local label=$1 word=$2 status=0
    shift 2
    rm -f TAVIK.ENV HOUSE.PZA
    timeout 10 "$@" >/dev/null 2>"$work/err.txt" || status=$?
    [ "$status" -ne 124 ] || fail "$label: the run blocked"
    [ "$status" -eq 2 ] || fail "$label: status $status, not 2: $(cat "$work/err.txt")"
    [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "$label: not one line: $(cat "$work/err.txt")"
    grep -qF -- "$word" "$work/err.txt" || fail "$label: the line does not name $word"
    [ ! -e TAVIK.ENV ] || fail "$label: the game was played"
}

mkfifo "$work/fifo"
for target in "shot=$work/fifo" "shot=$work/fifo.png" "text=$work/fifo" "text=/dev/null"; do
    [ -e "${target#*=}" ] || ln -s "$work/fifo" "${target#*=}"
    echo "Space $target Q" >"$work/keys.txt"
    expect_refusal "$target in a script file" "${target#*=}" \
        "$tavik" --headless --keys="$work/keys.txt" HOUSE.PZQ
done
# A piped script reaches the target only as it is played: the run ends in order there.
rm -f TAVIK.ENV
status=0
echo "Space text=$work/fifo Space Q" | timeout 10 "$tavik" --headless --keys=- HOUSE.PZQ \
    >/dev/null 2>"$work/err.txt" || status=$?
[ "$status" -eq 2 ] || fail "a FIFO target in a piped script: status $status, not 2"
grep -qF "$work/fifo" "$work/err.txt" || fail "a FIFO target in a piped script: not named"
printf '20000\r\n00000\r\n00000\r\n00000\r\n00000\r\n' | cmp -s - HOUSE.PZA ||
    fail "a FIFO target in a piped script: the keys before it were not played and saved"

expect_refusal "a FIFO without a writer as --keys=" "$work/fifo" \
    "$tavik" --headless --keys="$work/fifo" HOUSE.PZQ

# A FIFO whose writer is there (or waiting in its open) is a script like a pipe.
rm -f TAVIK.ENV HOUSE.PZA
(echo "Space text=$work/screen.txt" >"$work/fifo") &
writer=$!
sleep 0.2
timeout 10 "$tavik" --headless --keys="$work/fifo" HOUSE.PZQ >/dev/null 2>"$work/err.txt" ||
    fail "a FIFO with a writer as --keys=: status $?: $(cat "$work/err.txt")"
wait "$writer"
[ "$(wc -c <"$work/screen.txt")" -eq 2025 ] || fail "a FIFO with a writer: no text read-back"
printf '20000\r\n00000\r\n00000\r\n00000\r\n00000\r\n' | cmp -s - HOUSE.PZA ||
    fail "a FIFO with a writer: the keys were not played"

# Standard input from a pipe, and a regular target that exists already (replaced).
rm -f TAVIK.ENV HOUSE.PZA
echo old >"$work/screen.txt"
echo "Space text=$work/screen.txt" | timeout 10 "$tavik" --headless --keys=- HOUSE.PZQ \
    >/dev/null 2>"$work/err.txt" || fail "--keys=- from a pipe: status $?: $(cat "$work/err.txt")"
[ "$(wc -c <"$work/screen.txt")" -eq 2025 ] || fail "--keys=-: the text read-back is not whole"
[ -s TAVIK.ENV ] || fail "--keys=-: the game did not save"

echo "script targets test: passed"
