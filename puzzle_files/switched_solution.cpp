#include "puzzle_files/switched_solution.h"

#include <cstring>

namespace {

int cell_index(int row, int column) {
    return row * max_columns + column;
}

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
void line_moves(const std::uint8_t* cells, int first, int step, int length, std::uint64_t* moves) {
    std::uint64_t filled = 0;
    for (int i = 0; i < length; ++i) {
        moves[i] = 0;
        filled |= std::uint64_t{cells[first + step * i] != 0} << i;
    }
    const std::uint64_t line = (std::uint64_t{1} << length) - 1;
    auto at = [&](int i) { return i >= 0 && i < length && (filled >> i & 1) != 0; };
    for (std::uint64_t starts = filled & ~(filled << 1); starts != 0; starts &= starts - 1) {
        int start = __builtin_ctzll(starts);
        int stop = start + __builtin_ctzll(~(filled >> start));  // the run is start .. stop-1
        if (stop < length && !at(stop + 1)) moves[start] |= std::uint64_t{1} << stop;
        if (start > 0 && !at(start - 2)) moves[stop - 1] |= std::uint64_t{1} << (start - 1);
        if (stop - start == 1) {
            std::uint64_t others = filled & ~(std::uint64_t{1} << start);
            moves[start] |=
                line & ~others & ~(others << 1) & ~(others >> 1) & ~(std::uint64_t{1} << start);
        }
    }
}

}  // namespace

int find_switched_solution(const puzzle_lines& lines, const std::uint8_t* solution,
                           std::uint8_t* other) {
    static std::uint64_t row_moves[max_rows][max_columns];
    static std::uint64_t column_moves[max_columns][max_rows];
    for (int row = 0; row < lines.rows; ++row)
        line_moves(solution, row * max_columns, 1, lines.columns, row_moves[row]);
    for (int column = 0; column < lines.columns; ++column)
        line_moves(solution, column, max_columns, lines.rows, column_moves[column]);
    // Row r1 gives up a and takes b; row r2 gives up b and takes a; the columns a and b then
    // move one cell between r1 and r2 in opposite ways.
    for (int r1 = 0; r1 < lines.rows; ++r1)
        for (int a = 0; a < lines.columns; ++a)
            for (std::uint64_t takes = row_moves[r1][a]; takes != 0; takes &= takes - 1) {
                int b = __builtin_ctzll(takes);
                for (std::uint64_t partners = column_moves[a][r1]; partners != 0;
                     partners &= partners - 1) {
                    int r2 = __builtin_ctzll(partners);
                    if ((row_moves[r2][b] >> a & 1) == 0) continue;
                    if ((column_moves[b][r2] >> r1 & 1) == 0) continue;
                    std::memcpy(other, solution, max_cells);
                    other[cell_index(r1, a)] = 0;
                    other[cell_index(r1, b)] = 1;
                    other[cell_index(r2, b)] = 0;
                    other[cell_index(r2, a)] = 1;
                    if (line_agrees(other, r1 * max_columns, 1, lines.columns, lines.row_runs[r1],
                                    lines.row_run_counts[r1]) &&
                        line_agrees(other, r2 * max_columns, 1, lines.columns, lines.row_runs[r2],
                                    lines.row_run_counts[r2]) &&
                        line_agrees(other, a, max_columns, lines.rows, lines.column_runs[a],
                                    lines.column_run_counts[a]) &&
                        line_agrees(other, b, max_columns, lines.rows, lines.column_runs[b],
                                    lines.column_run_counts[b]))
                        return 1;
                }
            }
    return 0;
}
