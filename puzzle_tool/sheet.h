// A printable sheet of a puzzle: the grid with every fifth line heavier, the clues beside and
// above it, the hint as a title, and optionally the solution's cells filled.
#pragma once

#include <string>

#include "puzzle_tool/puzzle_data.h"

// solution may be null. The form follows the extension: .svg or .png. A tool_error when the
// sheet cannot be made or written.
void print_sheet(const puzzle_data& puzzle, const picture* solution, const std::string& path);
