#include "puzzle_files/puzzle_solver.h"

#include <cstring>

#include "puzzle_files/switched_solution.h"

int solution_count;
std::uint8_t solver_solution[max_rows * board_stride];
int difference_rows[2];
int difference_columns[2];
int solved_by_line_logic;
int cells_open_after_line_logic;
long logic_rounds;
long search_guesses;
long search_line_limit = default_line_limit;
long search_line_solves;
int search_stopped;

namespace {

constexpr int max_lines = max_rows + max_columns;
// Probing tries two values for every open cell; past this many open cells it costs more than
// the search it would save (such puzzles are nearly always loose, with many solutions).
constexpr int probe_open_limit = 400;
// A line with its sentinel: one empty cell after the last, so that every run is followed by
// an empty cell.
constexpr int max_positions = max_line_length + 2;

// The puzzle being solved. The grid uses a stride of max_columns.
int grid_rows;
int grid_columns;
std::uint8_t grid[max_cells];
std::uint8_t line_clue_counts[max_lines];
const std::uint8_t* line_clues[max_lines];
std::uint8_t line_waiting[max_lines];  // lines whose crossing cells changed
int lines_waiting;
long line_solves;
long line_solves_before_search;

// One saved grid for every level of the search (each level settles at least one cell), and
// one for probing.
std::uint8_t search_stack[max_cells + 1][max_cells];
std::uint8_t probe_saved[max_cells];

int grid_bytes() {
    return grid_rows * max_columns;
}

// The line's cells are grid[first + step * i].
void line_place(int line, int* first, int* step, int* length) {
    if (line < grid_rows) {
        *first = line * max_columns;
        *step = 1;
        *length = grid_columns;
    } else {
        *first = line - grid_rows;
        *step = max_columns;
        *length = grid_rows;
    }
}

void wait_line(int line) {
    if (line_waiting[line] == 0) {
        line_waiting[line] = 1;
        ++lines_waiting;
    }
}

void wait_cell_lines(int cell) {
    wait_line(cell / max_columns);
    wait_line(grid_rows + cell % max_columns);
}

void wait_all_lines() {
    for (int line = 0; line < grid_rows + grid_columns; ++line) wait_line(line);
}

void forget_waiting_lines() {
    std::memset(line_waiting, 0, sizeof line_waiting);
    lines_waiting = 0;
}

// Runs the line solver on one line and lets the crossing lines of every changed cell wait.
// Returns 0 on a contradiction.
int settle_line(int line) {
    int first = 0;
    int step = 0;
    int length = 0;
    line_place(line, &first, &step, &length);
    std::uint8_t cells[max_line_length];
    for (int i = 0; i < length; ++i) cells[i] = grid[first + step * i];
    ++line_solves;
    if (solve_line(line_clues[line], line_clue_counts[line], length, cells) == 0) return 0;
    for (int i = 0; i < length; ++i) {
        int cell = first + step * i;
        if (cells[i] == grid[cell]) continue;
        grid[cell] = cells[i];
        wait_line(line < grid_rows ? grid_rows + i : i);
    }
    return 1;
}

// Line logic until no line waits. A round sweeps the lines in order and settles each one that
// waits when the sweep reaches it. Returns 0 on a contradiction (no line waits afterwards).
int propagate() {
    while (lines_waiting > 0) {
        ++logic_rounds;
        for (int line = 0; line < grid_rows + grid_columns; ++line) {
            if (line_waiting[line] == 0) continue;
            line_waiting[line] = 0;
            --lines_waiting;
            if (settle_line(line) == 0) {
                forget_waiting_lines();
                return 0;
            }
        }
    }
    return 1;
}

int count_open_cells() {
    int open = 0;
    for (int row = 0; row < grid_rows; ++row)
        for (int column = 0; column < grid_columns; ++column)
            if (grid[row * max_columns + column] == cell_unknown) ++open;
    return open;
}

void record_solution() {
    if (solution_count == 0) {
        std::memset(solver_solution, 0, sizeof solver_solution);
        for (int row = 0; row < grid_rows; ++row)
            for (int column = 0; column < grid_columns; ++column)
                solver_solution[row * board_stride + column] =
                    grid[row * max_columns + column] == cell_known_filled ? cell_filled
                                                                          : cell_blank;
    } else if (solution_count == 1) {
        int found = 0;
        for (int row = 0; row < grid_rows && found < 2; ++row) {
            for (int column = 0; column < grid_columns && found < 2; ++column) {
                bool filled = grid[row * max_columns + column] == cell_known_filled;
                if (filled == (solver_solution[row * board_stride + column] == cell_filled))
                    continue;
                difference_rows[found] = row;
                difference_columns[found] = column;
                ++found;
            }
        }
    }
    ++solution_count;
}

// After the first solution: one four cells away, when there is one, is the second.
void look_for_switched_solution() {
    static puzzle_lines lines;
    static std::uint8_t first[max_cells];
    static std::uint8_t other[max_cells];
    lines.rows = grid_rows;
    lines.columns = grid_columns;
    for (int row = 0; row < grid_rows; ++row) {
        lines.row_runs[row] = line_clues[row];
        lines.row_run_counts[row] = line_clue_counts[row];
    }
    for (int column = 0; column < grid_columns; ++column) {
        lines.column_runs[column] = line_clues[grid_rows + column];
        lines.column_run_counts[column] = line_clue_counts[grid_rows + column];
    }
    for (int cell = 0; cell < grid_bytes(); ++cell) first[cell] = grid[cell] == cell_known_filled;
    if (find_switched_solution(lines, first, other) == 0) return;
    for (int cell = 0; cell < grid_bytes(); ++cell)
        grid[cell] = other[cell] != 0 ? cell_known_filled : cell_known_empty;
    record_solution();
}

// The cell to guess: the first open cell of the line with the fewest open cells, so that a
// guess settles as much as it can. -1 when every cell is known.
int pick_guess_cell() {
    int best_line = -1;
    int best_open = max_line_length + 1;
    for (int line = 0; line < grid_rows + grid_columns; ++line) {
        int first = 0;
        int step = 0;
        int length = 0;
        line_place(line, &first, &step, &length);
        int open = 0;
        for (int i = 0; i < length; ++i) open += grid[first + step * i] == cell_unknown;
        if (open > 0 && open < best_open) {
            best_open = open;
            best_line = line;
        }
    }
    if (best_line < 0) return -1;
    int first = 0;
    int step = 0;
    int length = 0;
    line_place(best_line, &first, &step, &length);
    for (int i = 0; i < length; ++i)
        if (grid[first + step * i] == cell_unknown) return first + step * i;
    return -1;
}

bool line_budget_spent() {
    return search_line_limit > 0 && line_solves - line_solves_before_search >= search_line_limit;
}

// Tries both values of every open cell with line logic; a value that contradicts fixes the
// other. Repeats while that settles cells. Returns 0 when the puzzle has no solution.
int probe_cells() {
    const std::uint8_t values[2] = {cell_known_filled, cell_known_empty};
    bool settled = true;
    while (settled) {
        settled = false;
        for (int row = 0; row < grid_rows; ++row) {
            for (int column = 0; column < grid_columns; ++column) {
                int cell = row * max_columns + column;
                if (line_budget_spent()) return 1;  // the search stops at once
                for (int v = 0; v < 2 && grid[cell] == cell_unknown; ++v) {
                    std::memcpy(probe_saved, grid, static_cast<std::size_t>(grid_bytes()));
                    grid[cell] = values[v];
                    wait_cell_lines(cell);
                    int agrees = propagate();
                    std::memcpy(grid, probe_saved, static_cast<std::size_t>(grid_bytes()));
                    if (agrees != 0) continue;
                    grid[cell] = values[1 - v];
                    wait_cell_lines(cell);
                    if (propagate() == 0) return 0;
                    settled = true;
                }
            }
        }
    }
    return 1;
}

// Counts the solutions below the current, propagated grid, up to two.
void search(int depth) {
    int cell = pick_guess_cell();
    if (cell < 0) {
        record_solution();
        if (solution_count == 1) look_for_switched_solution();
        return;
    }
    std::memcpy(search_stack[depth], grid, static_cast<std::size_t>(grid_bytes()));
    const std::uint8_t values[2] = {cell_known_filled, cell_known_empty};
    for (std::uint8_t value : values) {
        if (solution_count >= 2 || search_stopped != 0) return;
        if (line_budget_spent()) {
            search_stopped = 1;
            return;
        }
        ++search_guesses;
        grid[cell] = value;
        wait_cell_lines(cell);
        if (propagate() != 0) search(depth + 1);
        std::memcpy(grid, search_stack[depth], static_cast<std::size_t>(grid_bytes()));
    }
}

}  // namespace

int clue_list_length(const std::uint8_t* list) {
    int length = 0;
    while (length < max_clues && list[length] != 0) ++length;
    return length;
}

int set_clues_from_picture(int rows, int columns, const std::uint8_t* picture) {
    rows = bounded(rows, max_rows);
    columns = bounded(columns, max_columns);
    std::memset(row_clues, 0, sizeof row_clues);
    std::memset(col_clues, 0, sizeof col_clues);
    row_count = static_cast<std::int16_t>(rows);
    col_count = static_cast<std::int16_t>(columns);
    row_clue_slots = col_clue_slots = 0;
    int all_kept = 1;
    for (int line = 0; line < rows + columns; ++line) {
        bool is_row = line < rows;
        int length = is_row ? columns : rows;
        std::uint8_t* list =
            is_row ? row_clues + line * max_clues : col_clues + (line - rows) * max_clues;
        int runs = 0;
        int run = 0;
        for (int i = 0; i <= length; ++i) {
            int cell = is_row ? line * board_stride + i : i * board_stride + (line - rows);
            if (i < length && picture[cell] == cell_filled) {
                ++run;
                continue;
            }
            if (run == 0) continue;
            if (runs < max_clues)
                list[runs++] = static_cast<std::uint8_t>(run);
            else
                all_kept = 0;
            run = 0;
        }
        std::int16_t* slots = is_row ? &row_clue_slots : &col_clue_slots;
        if (runs > *slots) *slots = static_cast<std::int16_t>(runs);
    }
    return all_kept;
}

int solve_line(const std::uint8_t* clues, int clue_count, int length, std::uint8_t* cells) {
    if (length < 0 || length > max_line_length || clue_count < 0 || clue_count > max_clues)
        return 0;
    const int end = length + 1;  // positions 0 .. end-1; the sentinel empty cell is at length

    // Each run takes its cells and the empty cell after it. Runs 0 .. j-1 need at least
    // least_before[j] positions; the slack is what the whole line has to spare, so the end of
    // run j-1 lies between least_before[j] and least_before[j] + slack.
    int least_before[max_clues + 1];
    least_before[0] = 0;
    for (int j = 0; j < clue_count; ++j) least_before[j + 1] = least_before[j] + clues[j] + 1;
    const int slack = end - least_before[clue_count];
    if (slack < 0) return 0;

    // blocked[i]: how many of the positions 0 .. i-1 cannot be filled (the sentinel cannot).
    std::uint8_t blocked[max_positions + 1];
    std::uint8_t may_empty[max_positions];
    blocked[0] = 0;
    for (int i = 0; i <= length; ++i) {
        bool may_fill = i < length && (cells[i] & cell_may_be_filled) != 0;
        blocked[i + 1] = static_cast<std::uint8_t>(blocked[i] + (may_fill ? 0 : 1));
        may_empty[i] = i == length || (cells[i] & cell_may_be_empty) != 0;
    }

    // before[j][i]: runs 0 .. j-1 lie in positions 0 .. i-1, position i-1 empty (or i = 0).
    // after[j][i]: runs j .. clue_count-1 lie in positions i .. end-1.
    // Only the slack + 1 positions that each j can reach are ever set.
    std::uint8_t before[max_clues + 1][max_positions + 1];
    std::uint8_t after[max_clues + 1][max_positions + 1];
    std::memset(before, 0, sizeof before);
    std::memset(after, 0, sizeof after);
    before[0][0] = 1;
    for (int j = 0; j <= clue_count; ++j) {
        int first = least_before[j];
        for (int i = first > 0 ? first : 1; i <= first + slack; ++i) {
            if (may_empty[i - 1] == 0) continue;
            bool fits = before[j][i - 1] != 0;
            if (!fits && j > 0) {
                int start = i - 1 - clues[j - 1];
                fits = before[j - 1][start] && blocked[i - 1] == blocked[start];
            }
            before[j][i] = fits;
        }
    }
    if (before[clue_count][end] == 0) return 0;

    after[clue_count][end] = 1;
    for (int j = clue_count; j >= 0; --j) {
        int last = end - (least_before[clue_count] - least_before[j]);
        for (int i = last - (j == clue_count ? 1 : 0); i >= last - slack; --i) {
            bool fits = may_empty[i] && after[j][i + 1];
            if (!fits && j < clue_count) {
                int stop = i + clues[j];  // the empty cell after the run
                fits = may_empty[stop] && blocked[stop] == blocked[i] && after[j + 1][stop + 1];
            }
            after[j][i] = fits;
        }
    }

    // A cell may stay empty when some layout leaves it empty with j runs before it; it may be
    // filled when some layout puts a run over it (counted over a difference array).
    int covered[max_positions] = {};
    std::uint8_t can_be_empty[max_positions] = {};
    for (int j = 0; j <= clue_count; ++j) {
        int first = least_before[j];
        for (int i = first > 0 ? first : 1; i <= first + slack; ++i)
            if (before[j][i] && after[j][i]) can_be_empty[i - 1] = 1;
        if (j == clue_count) break;
        int run = clues[j];
        for (int start = first; start <= first + slack; ++start) {
            int stop = start + run;
            if (before[j][start] && blocked[stop] == blocked[start] && may_empty[stop] &&
                after[j + 1][stop + 1]) {
                ++covered[start];
                --covered[stop];
            }
        }
    }
    int runs_here = 0;
    for (int i = 0; i < length; ++i) {
        runs_here += covered[i];
        cells[i] = static_cast<std::uint8_t>((can_be_empty[i] ? cell_may_be_empty : 0) |
                                             (runs_here > 0 ? cell_may_be_filled : 0));
    }
    return 1;
}

void solve_puzzle() {
    solution_count = 0;
    difference_rows[0] = difference_rows[1] = 0;
    difference_columns[0] = difference_columns[1] = 0;
    solved_by_line_logic = 0;
    cells_open_after_line_logic = 0;
    logic_rounds = 0;
    search_guesses = 0;
    search_stopped = 0;
    search_line_solves = 0;
    line_solves = 0;
    std::memset(solver_solution, 0, sizeof solver_solution);

    grid_rows = bounded(row_count, max_rows);
    grid_columns = bounded(col_count, max_columns);
    std::memset(grid, cell_unknown, sizeof grid);
    for (int row = 0; row < grid_rows; ++row) {
        line_clues[row] = row_clues + row * max_clues;
        line_clue_counts[row] = static_cast<std::uint8_t>(clue_list_length(line_clues[row]));
    }
    for (int column = 0; column < grid_columns; ++column) {
        line_clues[grid_rows + column] = col_clues + column * max_clues;
        line_clue_counts[grid_rows + column] =
            static_cast<std::uint8_t>(clue_list_length(line_clues[grid_rows + column]));
    }

    forget_waiting_lines();
    wait_all_lines();
    if (propagate() == 0) return;
    cells_open_after_line_logic = count_open_cells();
    search_line_solves = 0;
    if (cells_open_after_line_logic == 0) {
        solved_by_line_logic = 1;
        record_solution();
        return;
    }
    line_solves_before_search = line_solves;
    if (cells_open_after_line_logic > probe_open_limit || probe_cells() != 0) search(0);
    search_line_solves = line_solves - line_solves_before_search;
}
