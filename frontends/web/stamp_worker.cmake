# SPDX-License-Identifier: MIT
# Writes the site's service worker with a version made from the files it keeps, so that a
# browser holding an earlier build's files takes the new ones as a whole (cmake -P, with SOURCE
# the worker's source and SITE the site's folder).
set(digests "")
file(GLOB glyphs ${SITE}/glyphs/*.bin)
foreach(file ${SITE}/index.html ${SITE}/start.js ${SITE}/folder_files.js ${SITE}/tavik.js
        ${SITE}/tavik.wasm ${SITE}/manifest.webmanifest ${glyphs})
    file(SHA256 ${file} digest)
    string(APPEND digests ${digest})
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${SOURCE} text)
string(REPLACE "@SITE_VERSION@" ${version} text "${text}")
set(written "")
if(EXISTS ${SITE}/sw.js)
    file(READ ${SITE}/sw.js written)
endif()
# Left as it is when nothing changed, so that its compressed copy is not made again.
if(NOT written STREQUAL text)
    file(WRITE ${SITE}/sw.js "${text}")
endif()
