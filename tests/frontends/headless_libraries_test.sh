#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A headless run maps no window, X11 or audio library, nor the window front end's module: read
# from /proc/PID/maps while the run waits for its key script on a FIFO.
# Usage: headless_libraries_test.sh TAVIK_BINARY SOURCE_DIR
set -euo pipefail
tavik=$(realpath "$1")
source_dir=$(realpath "$2")

fail() {
    echo "headless libraries test: FAIL: $*" >&2
    exit 1
}
work=$(mktemp -d /tmp/tavik-libraries.XXXXXX)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; exec 3>&- 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$work/game"
cp "$source_dir/puzzles/HOUSE.PZQ" "$work/game/"
mkfifo "$work/keys"
# Its writer is there first (a FIFO nobody writes to is refused), holding it open.
exec 3<>"$work/keys"

(cd "$work/game" && exec "$tavik" --headless --keys="$work/keys" HOUSE.PZQ) >/dev/null &
pid=$!
# The run is past its start-up, with every library it links mapped, once it waits on the FIFO.
for ((i = 0; i < 200; i++)); do
    grep -q 'libc\.so' "/proc/$pid/maps" 2>/dev/null &&
        [ "$(readlink "/proc/$pid/cwd")" = "$work/game" ] && break
    sleep 0.01
done
sleep 0.1
maps=$(cat "/proc/$pid/maps")
grep -q 'libc\.so' <<<"$maps" || fail "the run's maps could not be read"
found=$(grep -E -o '[^/ ]*(SDL|libX|libxcb|libwayland|libasound|libpulse|libGL|libEGL|tavik-window)[^/ ]*$' <<<"$maps" |
    sort -u | tr '\n' ' ') || true
[ -z "$found" ] || fail "a headless run maps $found"

# Then it plays its script to the end in order.
echo Q >&3
exec 3>&-
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the run ended with status $status"
[ -f "$work/game/TAVIK.ENV" ] || fail "the run did not end in order (no TAVIK.ENV)"
echo "headless libraries test: passed"
