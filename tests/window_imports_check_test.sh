#!/usr/bin/env bash
# The build's check of the window module's imports: it passes the module that was built, and
# fails, naming the function, a module that calls a function of the program with a signature
# the program does not export, or one that is not in the export list at all.
#
# Usage: window_imports_check_test.sh TAVIK_BINARY SOURCE_DIR
set -euo pipefail
tavik=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d /tmp/tavik-imports.XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "window imports check test: FAIL: $*" >&2
    exit 1
}
compiler=${CXX:-c++}
for tool in nm "$compiler"; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done
module=$(dirname "$tavik")/tavik-window.so
script=$source_dir/frontends/sdl/check_window_imports.cmake

check() {
    cmake -DNM=nm -DCXXFILT="$(command -v c++filt || true)" -DMODULE="$1" -DPROGRAM="$tavik" \
        -P "$script" >"$work/out.txt" 2>&1
}

check "$module" || fail "the built module does not pass: $(cat "$work/out.txt")"

# name | a declaration and a call as a module might have them
cases=(
    "machine_end_signal(int)|int machine_end_signal(int); int call() { return machine_end_signal(3); }"
    "machine_read_text_grid|#include <string>
std::string machine_read_text_grid(); std::string call() { return machine_read_text_grid(); }"
)
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    printf '%s\n' "${entry#*|}" >"$work/bad.cpp"
    "$compiler" -shared -fPIC -o "$work/bad.so" "$work/bad.cpp" || fail "cannot build a module"
    if check "$work/bad.so"; then
        fail "a module calling $name passes"
    fi
    grep -qF "$name" "$work/out.txt" || fail "the complaint does not name $name: $(cat "$work/out.txt")"
done

echo "window imports check test: passed"
