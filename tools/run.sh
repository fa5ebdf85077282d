#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the game in a window. The game plays where the
# installed game would: in the working directory when it holds puzzles, otherwise in the
# player's own folder ($XDG_DATA_HOME/tavik), seeded with the bundled puzzles on first use. It
# is started from outside the source tree's puzzles/, so playing never writes there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" --target tavik -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
case $PWD/ in
"$top"/puzzles/*) cd "$top" ;;
esac
exec "$top/build/tavik" "$@"
