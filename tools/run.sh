#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window on the bundled puzzles.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" --target tavik -j"$(nproc)"
cd "$top/puzzles"
# The first time, start on the smallest puzzle; later the settings name the last one played.
if [ $# -eq 0 ] && [ ! -e TAVIK.ENV ]; then
    set -- HOUSE.PZQ
fi
exec "$top/build/tavik" "$@"
