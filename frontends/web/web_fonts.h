// SPDX-License-Identifier: MIT
// The kanji font service of the web edition: the glyph tables made at build time from the
// host's Japanese fonts (make_glyph_blocks), fetched by the page a block at a time when a glyph
// of that block is first drawn.
#pragma once

#include "platform/font_service.h"

struct web_glyph_size {
    int kind, width, height;  // kind -1 ends the list
};
// Made at build time.
extern const web_glyph_size web_glyph_sizes[];

// The service (it lives as long as the program).
font_service& web_font_service();
