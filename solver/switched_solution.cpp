// SPDX-License-Identifier: MIT
#include "solver/switched_solution.h"

#include <cstring>
#include <memory>

namespace {

// The runs of a line of the solution at cells[first + step * i] equal its clues.
bool line_agrees(const std::uint8_t* cells, int first, int step, int length,
                 const std::uint8_t* runs, int count) {
    int found = 0;
    int run = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && cells[first + step * i] != 0) {
            ++run;
            continue;
        }
        if (run == 0) continue;
        if (found >= count || runs[found] != run) return false;
        ++found;
        run = 0;
    }
    return found == count;
}

// Cells a line of the solution can give up and take, keeping its runs: every run may move one
// cell either way, and a run of one to any cell whose neighbours are empty. moves[off] gets a
// bit for each on.
template <class mask>
void line_moves(const std::uint8_t* cells, int first, int step, int length, mask* moves) {
    mask filled = 0;
    for (int i = 0; i < length; ++i) {
        moves[i] = 0;
        filled |= mask{cells[first + step * i] != 0} << i;
    }
    const mask line = low_bits<mask>(length);
    auto at = [&](int i) { return i >= 0 && i < length && (filled >> i & 1) != 0; };
    for (mask starts = filled & ~(filled << 1); starts != 0; starts &= starts - 1) {
        int start = lowest_bit(starts);
        int stop = start + lowest_bit(~(filled >> start));  // the run is start .. stop-1
        if (stop < length && !at(stop + 1)) moves[start] |= mask{1} << stop;
        if (start > 0 && !at(start - 2)) moves[stop - 1] |= mask{1} << (start - 1);
        if (stop - start == 1) {
            mask others = filled & ~(mask{1} << start);
            moves[start] |= line & ~others & ~(others << 1) & ~(others >> 1) & ~(mask{1} << start);
        }
    }
}

}  // namespace

template <class mask>
bool find_switched_solution(const puzzle_lines<mask>& lines, const std::uint8_t* solution,
                            std::uint8_t* other) {
    constexpr int stride = puzzle_lines<mask>::stride;
    // moves[line * stride + i]: the cells the line can take for its cell i (line_moves sets
    // every cell of the line).
    std::unique_ptr<mask[]> row_moves(new mask[static_cast<std::size_t>(lines.rows) * stride]);
    std::unique_ptr<mask[]> column_moves(
        new mask[static_cast<std::size_t>(lines.columns) * stride]);
    for (int row = 0; row < lines.rows; ++row)
        line_moves(solution, row * stride, 1, lines.columns, &row_moves[row * stride]);
    for (int column = 0; column < lines.columns; ++column)
        line_moves(solution, column, stride, lines.rows, &column_moves[column * stride]);
    // Row r1 gives up a and takes b; row r2 gives up b and takes a; the columns a and b then
    // move one cell between r1 and r2 in opposite ways.
    for (int r1 = 0; r1 < lines.rows; ++r1)
        for (int a = 0; a < lines.columns; ++a)
            for (mask takes = row_moves[r1 * stride + a]; takes != 0; takes &= takes - 1) {
                int b = lowest_bit(takes);
                for (mask partners = column_moves[a * stride + r1]; partners != 0;
                     partners &= partners - 1) {
                    int r2 = lowest_bit(partners);
                    if ((row_moves[r2 * stride + b] >> a & 1) == 0) continue;
                    if ((column_moves[b * stride + r2] >> r1 & 1) == 0) continue;
                    std::memcpy(other, solution, static_cast<std::size_t>(lines.cells()));
                    other[r1 * stride + a] = 0;
                    other[r1 * stride + b] = 1;
                    other[r2 * stride + b] = 0;
                    other[r2 * stride + a] = 1;
                    if (line_agrees(other, r1 * stride, 1, lines.columns, lines.runs[r1],
                                    lines.run_counts[r1]) &&
                        line_agrees(other, r2 * stride, 1, lines.columns, lines.runs[r2],
                                    lines.run_counts[r2]) &&
                        line_agrees(other, a, stride, lines.rows, lines.runs[lines.rows + a],
                                    lines.run_counts[lines.rows + a]) &&
                        line_agrees(other, b, stride, lines.rows, lines.runs[lines.rows + b],
                                    lines.run_counts[lines.rows + b]))
                        return true;
                }
            }
    return false;
}

template bool find_switched_solution<std::uint64_t>(const puzzle_lines<std::uint64_t>&,
                                                    const std::uint8_t*, std::uint8_t*);
template bool find_switched_solution<wide_mask>(const puzzle_lines<wide_mask>&, const std::uint8_t*,
                                                std::uint8_t*);
