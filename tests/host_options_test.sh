#!/usr/bin/env bash
# The host command line: --help, --version, and each kind of bad input stopping the program
# with one line on standard error, exit status 2 and nothing written.
set -u
binary=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect_refusal WORD ARGUMENTS...: status 2, one line naming WORD, no file left behind.
expect_refusal() {
    local word=$1
    shift
    local before
    before=$(ls -A)
    "$binary" "$@" </dev/null >stdout.txt 2>stderr.txt
    local status=$?
    local lines
    lines=$(wc -l <stderr.txt)
    [ "$status" -eq 2 ] || fail "$*: status $status, not 2"
    [ "$lines" -eq 1 ] || fail "$*: $lines lines on standard error"
    grep -qF -- "$word" stderr.txt || fail "$*: message does not name $word: $(cat stderr.txt)"
    [ ! -s stdout.txt ] || fail "$*: wrote to standard output"
    rm -f stdout.txt stderr.txt
    [ "$(ls -A)" = "$before" ] || fail "$*: left files behind: $(ls -A)"
}

version=$("$binary" --version)
[ "$version" = "TAVIK 1.33" ] || fail "--version printed '$version'"

help=$("$binary" --help)
for option in --headless --keys= --drive= --font-dir= --scale= --fullscreen --help --version; do
    grep -qF -- "$option" <<<"$help" || fail "--help does not mention $option"
done

echo Esc >keys.txt
mkdir empty-fonts
expect_refusal --bogus --bogus
expect_refusal --headlessly --headlessly --keys=keys.txt
expect_refusal /no/such/dir --headless --keys=keys.txt --drive=E:/no/such/dir
expect_refusal --drive=5 --headless --keys=keys.txt --drive=5:/tmp
expect_refusal missing.txt --headless --keys=missing.txt
expect_refusal --scale=0 --scale=0
expect_refusal empty-fonts --headless --keys=keys.txt --font-dir=empty-fonts
printf 'Esc\nWhat\n' >bad.txt
expect_refusal "line 2" --headless --keys=bad.txt

# A mapped drive and a script from standard input run to the end in order.
mkdir puzzles
printf 'Esc Esc Esc\n' | "$binary" --headless --keys=- --drive=P:puzzles NAME >/dev/null 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "a good run ended with status $status: $(cat err.txt)"

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
