#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Where a headless game plays: host paths on the command line start it in the named file's
# directory with the file's DOS name, --folder= names the directory outright, and every other
# argument reaches the game unchanged.
# Usage: host_paths_test.sh TAVIK_BINARY SOURCE_DIR
set -u
tavik=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d /tmp/tavik-paths.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data
mkdir -p "$HOME" "$work/start"
failures=0
cases=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A fresh puzzle directory: HOUSE.PZQ under several host names, and a settings file that opens
# HOUSE.PZQ when the game starts there without a name.
fresh_puzzles() {
    rm -rf "$work/pz" "$work/start"
    mkdir -p "$work/pz" "$work/start"
    for name in HOUSE.PZQ "my cat.PZQ" "longpuzzlename.pzq"; do
        cp "$source_dir/puzzles/HOUSE.PZQ" "$work/pz/$name"
    done
    printf 'file=HOUSE.PZQ\r\n' >"$work/pz/TAVIK.ENV"
}

# One case: the directory it starts from (below $work), the arguments, the text expected on the
# first screen, and the directory (below $work) where the settings must be written at the end.
# The settings file names the puzzle the game ended on (its "file=" line; - when any will do).
expect_start() {
    local from=$1 arguments=$2 shown=$3 settings_dir=$4 puzzle=$5
    cases=$((cases + 1))
    fresh_puzzles
    rm -f "$work/screen.txt"
    echo "text=$work/screen.txt" >"$work/keys.txt"
    local -a argv
    eval "argv=($arguments)"
    (cd "$work/$from" && "$tavik" --headless --keys="$work/keys.txt" "${argv[@]}" \
        >/dev/null 2>"$work/err.txt")
    local status=$?
    [ "$status" -eq 0 ] || fail "$arguments (from $from): status $status: $(cat "$work/err.txt")"
    grep -aqF -- "$shown" "$work/screen.txt" ||
        fail "$arguments (from $from): the first screen does not show '$shown'"
    if [ "$puzzle" = - ]; then
        [ -f "$work/$settings_dir/TAVIK.ENV" ] ||
            fail "$arguments (from $from): no TAVIK.ENV in $settings_dir"
    elif ! grep -aq "^file=$puzzle"$'\r$' "$work/$settings_dir/TAVIK.ENV"; then
        fail "$arguments (from $from): $settings_dir/TAVIK.ENV does not name $puzzle"
    fi
    # A run that plays elsewhere leaves its start directory alone.
    if [ "$settings_dir" != "$from" ] && [ -n "$(ls -A "$work/$from")" ]; then
        fail "$arguments (from $from): wrote into $from: $(ls -A "$work/$from")"
    fi
}

# The aliases of the long names, as the game's own file browser lists them in that directory.
fresh_puzzles
echo "L text=$work/list.txt Esc Q" >"$work/list-keys.txt"
(cd "$work/pz" && "$tavik" --headless --keys="$work/list-keys.txt" HOUSE.PZQ >/dev/null 2>&1)
my_cat=$(grep -ao 'MYCA~[A-Z0-9_]\{3\}\.PZQ' "$work/list.txt" | head -n1)
long_name=$(grep -ao 'LONG~[A-Z0-9_]\{3\}\.PZQ' "$work/list.txt" | head -n1)
[ -n "$my_cat" ] && [ -n "$long_name" ] ||
    fail "the browser does not list aliases for the long names: $(cat "$work/list.txt")"

# from   arguments                      first screen shows     settings in  file= names
expect_start start "'$work/pz/HOUSE.PZQ'" "file:HOUSE.PZQ" pz HOUSE.PZQ
expect_start start "../pz/HOUSE.PZQ" "file:HOUSE.PZQ" pz HOUSE.PZQ
expect_start pz "./HOUSE.PZQ" "file:HOUSE.PZQ" pz HOUSE.PZQ
expect_start start "../pz" "file:HOUSE.PZQ" pz HOUSE.PZQ
expect_start start "--folder=../pz" "file:HOUSE.PZQ" pz HOUSE.PZQ
expect_start start "'../pz/my cat.PZQ'" "file:$my_cat" pz "$my_cat"
expect_start start "../pz/longpuzzlename.pzq" "file:$long_name" pz "$long_name"
expect_start start "--folder=../pz ../pz/longpuzzlename.pzq" "file:$long_name" pz "$long_name"
# A path that names nothing reaches the game, which cannot find it; the game plays where it
# was started.
expect_start start "../pz/NOPE.PZQ" "file not found" start -
# "/H" is still the help switch, whatever follows it.
expect_start start "/H ../pz/HOUSE.PZQ" "[ Commands ]" pz HOUSE.PZQ

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
