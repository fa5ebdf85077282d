#!/usr/bin/env bash
# SIGTERM and SIGHUP end a scripted run in order, as a closed window does: the board and the
# settings are saved exactly as on Q, and the exit status is 0.
# Usage: headless_signal_test.sh TAVIK_BINARY SOURCE_DIR
set -euo pipefail
tavik=$(realpath "$1")
source_dir=$(realpath "$2")

fail() {
    echo "headless signal test: FAIL: $*" >&2
    exit 1
}
work=$(mktemp -d /tmp/tavik-signal.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Fill a cell, note that the game is playing, wander far longer than the test waits, blank the
# cell again, quit. A run that is cut short keeps the filled cell; one that is not ends with a
# blank board.
{
    echo 'Space shot=playing.pbm'
    awk 'BEGIN { for (i = 0; i < 100000; i++) print "Right Left Right Left Right Left Right Left Right Left" }'
    echo Space Q
} >"$work/keys.txt"

for signal in TERM HUP; do
    game="$work/$signal"
    mkdir "$game"
    cp "$source_dir/puzzles/HOUSE.PZQ" "$game/"
    (cd "$game" && exec "$tavik" --headless --keys="$work/keys.txt" HOUSE.PZQ) &
    pid=$!
    for ((i = 0; i < 300; i++)); do
        [ -e "$game/playing.pbm" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -e "$game/playing.pbm" ] || fail "the game did not start playing"
    kill -0 "$pid" 2>/dev/null || fail "the run ended before SIG$signal was sent"
    kill -"$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "SIG$signal: exit status $status, not 0"
    printf '20000\r\n00000\r\n00000\r\n00000\r\n00000\r\n' | cmp -s - "$game/HOUSE.PZA" ||
        fail "SIG$signal: the board was not saved (HOUSE.PZA: $(od -c "$game/HOUSE.PZA" 2>&1 | head -2))"
    grep -q '^file=HOUSE.PZQ'$'\r''$' "$game/TAVIK.ENV" || fail "SIG$signal: TAVIK.ENV not written"
done
echo "headless signal test: passed"
