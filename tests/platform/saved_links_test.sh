#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A folder unpacked from an archive may hold symbolic links under the names the game saves to.
# A game played there never writes outside the folder: a link leading out of it is replaced by
# the saved file, its target untouched; a link to a file inside the folder is saved through.
# Usage: saved_links_test.sh TAVIK_BINARY SOURCE_DIR
set -euo pipefail
tavik=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d /tmp/tavik-links.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data
mkdir -p "$HOME"

fail() {
    echo "saved links test: FAIL: $*" >&2
    exit 1
}

# The board after Space: the first cell filled.
board=$(printf '20000\r\n00000\r\n00000\r\n00000\r\n00000\r\n')

for where in outside inside; do
    rm -rf "$work/game" "$work/precious"
    mkdir -p "$work/game/keep" "$work/precious"
    cp "$source_dir/puzzles/HOUSE.PZQ" "$work/game/"
    for name in TAVIK.ENV HOUSE.PZA; do
        if [ "$where" = outside ]; then
            echo "not the game's" >"$work/precious/$name"
            ln -s "../precious/$name" "$work/game/$name"
        else
            echo "old" >"$work/game/keep/$name"
            ln -s "keep/$name" "$work/game/$name"
        fi
    done
    echo "Space Q" >"$work/keys.txt"
    (cd "$work/game" && "$tavik" --headless --keys="$work/keys.txt" HOUSE.PZQ) >/dev/null ||
        fail "$where: the game failed"
    if [ "$where" = outside ]; then
        for name in TAVIK.ENV HOUSE.PZA; do
            [ "$(cat "$work/precious/$name")" = "not the game's" ] ||
                fail "a save wrote through the link $name to outside the folder"
            [ -f "$work/game/$name" ] && [ ! -L "$work/game/$name" ] ||
                fail "$name is still a link out of the folder"
        done
        saved=$work/game
    else
        for name in TAVIK.ENV HOUSE.PZA; do
            [ -L "$work/game/$name" ] || fail "the link $name into the folder was replaced"
        done
        saved=$work/game/keep
    fi
    [ "$(cat "$saved/HOUSE.PZA")" = "$board" ] || fail "$where: the board was not saved"
    grep -q '^file=HOUSE.PZQ'$'\r''$' "$saved/TAVIK.ENV" || fail "$where: TAVIK.ENV was not saved"
done
echo "saved links test: passed"
