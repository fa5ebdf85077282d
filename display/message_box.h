// SPDX-License-Identifier: MIT
// A framed box of one or two lines in the middle of the screen, closed by a key.
#pragma once

int message_box(const char* line1, const char* line2);  // line2 may be null; returns the character code
