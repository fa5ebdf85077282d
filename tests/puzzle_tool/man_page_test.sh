#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page renders without a single warning.
set -euo pipefail
page=$1
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    exit 1
fi
# And it documents every command.
for command in check solve convert print; do
    grep -q "^\.B $command\$" "$page" || { echo "no section for $command" >&2; exit 1; }
done
