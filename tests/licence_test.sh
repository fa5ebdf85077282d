#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file says under which licence it is offered, in an SPDX line near its top, and
# the licence itself is at the top of the tree.
#
# Usage: licence_test.sh [PROGRAM] SOURCE_DIR   (ctest passes the program first)
set -u
source_dir=$(realpath "${2:-${1:-$(dirname "$0")/..}}")
cd "$source_dir" || exit 1

failures=0
grep -q '^MIT License' LICENSE || { echo "FAIL: LICENSE is not the MIT licence"; failures=1; }
while IFS= read -r -d '' file; do
    if ! head -n 5 "$file" | grep -q 'SPDX-License-Identifier: MIT'; then
        echo "FAIL: $file has no SPDX-License-Identifier line"
        failures=$((failures + 1))
    fi
done < <(find . \( -path './build*' -o -path './.git' -o -name node_modules -o -path './debian' \
    -o -path './tests/fixtures' -o -path './tests/fuzz/seeds' \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.cmake' -o -name CMakeLists.txt \
    -o -name '*.js' -o -name '*.mjs' -o -name '*.html' -o -name '*.py' -o -path './.ci/run' \) \
    -print0)
[ "$failures" -eq 0 ] && echo "every source file carries its licence"
exit $((failures > 0))
