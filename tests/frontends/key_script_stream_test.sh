#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Key scripts are read as they are played: a 1 GB script runs in under 20 MB, a piped script
# that waits for more keys still ends in order on SIGINT and SIGQUIT, and a bad token is
# reported before the game starts when the script is a file, or where it stands in a pipe.
# Usage: key_script_stream_test.sh TAVIK_BINARY SOURCE_DIR
set -euo pipefail
tavik=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d /tmp/tavik-stream.XXXXXX)
trap 'exec 3>&- 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data
mkdir -p "$HOME"

fail() {
    echo "key script stream test: FAIL: $*" >&2
    exit 1
}
command -v /usr/bin/time >/dev/null || fail "/usr/bin/time is missing (Debian package time)"

fresh_game() {
    rm -rf "$work/game"
    mkdir "$work/game"
    cp "$source_dir/puzzles/HOUSE.PZQ" "$work/game/"
}

# Lines of ten Space keys, 60 bytes each (yes ends on the broken pipe once head has them all).
spaces() {
    yes 'Space Space Space Space Space Space Space Space Space Space' | head -n "$1" || true
}

# Peak memory of a headless run on standard input, in kilobytes, into the variable peak.
run_measured() {
    local status=0
    (cd "$work/game" && /usr/bin/time -f %M -o "$work/peak.txt" \
        "$tavik" --headless --keys=- HOUSE.PZQ >/dev/null 2>"$work/err.txt") || status=$?
    [ "$status" -eq 0 ] || fail "a long script ended with status $status: $(cat "$work/err.txt")"
    peak=$(tail -n 1 "$work/peak.txt")
}

# The memory bound: 20 MB for 1 GB of script. A build under AddressSanitizer has large memory
# of its own and reads a script some thirty times slower: it reads 100 MB, and may use 10 MB
# more than it needs for a script of one key.
limit=20480
lines=16666667
if ldd "$tavik" 2>/dev/null | grep libasan >/dev/null; then
    fresh_game
    run_measured < <(printf 'Esc\n')
    limit=$((peak + 10240))
    lines=1666667
fi

# Lines of Space keys (60 bytes a line), typed into the editor's hint line in text mode (past its
# 99 bytes each key only rings the bell), so that the run is about reading the script.
fresh_game
run_measured < <(
    printf 'E "n" Enter "5" Enter "5" Enter text=%s\n' "$work/hint.txt"
    spaces "$lines"
)
grep -aq 'Hint?' "$work/hint.txt" || fail "the Space keys did not reach the hint line"
[ -f "$work/game/TAVIK.ENV" ] || fail "the long run did not end in order"
megabytes=$((lines * 60 / 1000000))
[ "$peak" -lt "$limit" ] || fail "a $megabytes MB script took $peak kB at its peak (limit $limit kB)"
echo "$megabytes MB script: peak $peak kB"

# A bad token at the end of a 20 MB file is found before the game starts, in little memory.
fresh_game
{
    spaces 333334
    echo Bogus
} >"$work/long.txt"
status=0
(cd "$work/game" && /usr/bin/time -f %M -o "$work/peak.txt" "$tavik" --headless \
    --keys="$work/long.txt" HOUSE.PZQ >/dev/null 2>"$work/err.txt") || status=$?
[ "$status" -eq 2 ] || fail "a bad token at the end of a file: status $status, not 2"
grep -qF "$work/long.txt line 333335: unknown key script token \"Bogus\"" "$work/err.txt" ||
    fail "a bad token at the end of a file: $(cat "$work/err.txt")"
[ "$(ls "$work/game")" = HOUSE.PZQ ] || fail "a script refused at the start wrote $(ls "$work/game")"
peak=$(tail -n 1 "$work/peak.txt")
[ "$peak" -lt "$limit" ] || fail "checking a 20 MB script took $peak kB (limit $limit kB)"

# From a pipe the same token is found where it stands: the keys before it are played, the game
# ends in order, and the run then fails with the complaint.
fresh_game
status=0
printf 'Space\nBogus\n' | (cd "$work/game" && "$tavik" --headless --keys=- HOUSE.PZQ \
    >/dev/null 2>"$work/err.txt") || status=$?
[ "$status" -eq 2 ] || fail "a bad token in a pipe: status $status, not 2"
[ "$(cat "$work/err.txt")" = 'tavik: standard input line 2: unknown key script token "Bogus"' ] ||
    fail "a bad token in a pipe: $(cat "$work/err.txt")"
printf '20000\r\n00000\r\n00000\r\n00000\r\n00000\r\n' | cmp -s - "$work/game/HOUSE.PZA" ||
    fail "a bad token in a pipe: the keys before it were not played and saved"

# A run waiting for the next key of a pipe ends in order on SIGINT and SIGQUIT.
for signal in INT QUIT; do
    fresh_game
    rm -f "$work/fifo" "$work/playing.pbm"
    mkfifo "$work/fifo"
    (cd "$work/game" && exec "$tavik" --headless --keys=- HOUSE.PZQ <"$work/fifo" >/dev/null) &
    pid=$!
    exec 3>"$work/fifo"
    echo "Space shot=$work/playing.pbm" >&3
    for ((i = 0; i < 300; i++)); do
        [ -e "$work/playing.pbm" ] && break
        sleep 0.1
    done
    [ -e "$work/playing.pbm" ] || fail "SIG$signal: the game did not start playing"
    kill -0 "$pid" 2>/dev/null || fail "SIG$signal: the run ended before the signal"
    kill -"$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    exec 3>&-
    [ "$status" -eq 0 ] || fail "SIG$signal while waiting for a pipe: exit status $status, not 0"
    printf '20000\r\n00000\r\n00000\r\n00000\r\n00000\r\n' | cmp -s - "$work/game/HOUSE.PZA" ||
        fail "SIG$signal: the board was not saved"
    grep -q '^file=HOUSE.PZQ'$'\r''$' "$work/game/TAVIK.ENV" || fail "SIG$signal: no TAVIK.ENV"
done
echo "key script stream test: passed"
