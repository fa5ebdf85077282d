// SPDX-License-Identifier: MIT
#include "formats/clue_lists.h"

namespace {

// The runs of filled cells along a line of length cells from first, step apart.
std::vector<int> runs_along(const picture& image, int first, int step, int length) {
    std::vector<int> runs;
    int run = 0;
    // One pass beyond the last cell closes a run that touches the edge: filled, filled, blank,
    // filled gives 2 and 1. The bound is tested first, so that pass reads no cell.
    for (int i = 0; i <= length; ++i) {
        if (i < length && image.filled[first + step * i] != 0) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

}  // namespace

puzzle_data clues_of_picture(const picture& image) {
    puzzle_data puzzle;
    puzzle.width = image.width;
    puzzle.height = image.height;
    for (int row = 0; row < image.height; ++row)
        puzzle.rows.push_back(runs_along(image, row * image.width, 1, image.width));
    // A column starts at its own index and steps by the width to reach the next row.
    for (int column = 0; column < image.width; ++column)
        puzzle.columns.push_back(runs_along(image, column, image.width, image.height));
    return puzzle;
}

bool picture_fits(const picture& image, const puzzle_data& puzzle) {
    puzzle_data made = clues_of_picture(image);
    // Compares field by field, since hint and rotated play no part. A blank line must be an empty
    // list to match.
    return made.width == puzzle.width && made.height == puzzle.height && made.rows == puzzle.rows &&
           made.columns == puzzle.columns;
}
