#!/bin/sh
# SPDX-License-Identifier: MIT
# Writes NAME.gz beside each file of the site that compresses, for a server that sends it to
# browsers accepting gzip (frontends/web/serve_site.py does). A .gz is remade only when its file
# is newer; one that would save nothing is not kept. Zopfli when installed, else gzip -9.
set -eu
site=$1
find "$site" -type f ! -name '*.gz' ! -name '*.png' | while read -r file; do
    packed=$file.gz
    [ -f "$packed" ] && [ ! "$file" -nt "$packed" ] && continue
    if command -v zopfli >/dev/null 2>&1; then
        zopfli -c "$file" >"$packed.part"
    else
        gzip -9 -n -c "$file" >"$packed.part"
    fi
    if [ "$(wc -c <"$packed.part")" -lt "$(wc -c <"$file")" ]; then
        mv "$packed.part" "$packed"
    else
        rm -f "$packed.part" "$packed"
    fi
done
