/*
 * Counts the solutions of the puzzle in the model's clue tables, stopping at two, and measures the
 * work that took. Line logic runs first; if cells stay open, they are probed with both values when
 * there are few enough, and a clause search then counts solutions from the narrowed grid. These
 * stages share one grid of knowledge bytes and one set of waiting lines, so a stage has to leave
 * both consistent for the next. All of this is file-level state, so two solves cannot overlap.
 * Building clues from a picture and solving a single line work without that grid.
 */
#include "puzzle_files/puzzle_solver.h"

#include <cstring>

#include "puzzle_files/puzzle_solver_lines.h"
#include "puzzle_files/puzzle_solver_search.h"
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

// The puzzle being solved. The grid uses a stride of max_columns.
int grid_rows;
int grid_columns;
std::uint8_t grid[max_cells];
std::uint8_t line_clue_counts[max_lines];
// Pointers into the model's row_clues and col_clues, not copies, so those tables must not change
// during a solve.
const std::uint8_t* line_clues[max_lines];
std::uint8_t line_waiting[max_lines];  // lines whose crossing cells changed
int lines_waiting;
long line_solves;
// The value of line_solves when probing starts, so that the first propagation is not charged to
// the budget.
long line_solves_before_search;

// The grid before a probe, and a solution of the search.
std::uint8_t probe_saved[max_cells];
std::uint8_t found_solution[max_cells];
puzzle_lines lines;

// The known cells of a line of knowledge bytes (cells[step * i]) as masks.
void known_masks(const std::uint8_t* cells, int step, int length, std::uint64_t* known_filled,
                 std::uint64_t* known_empty) {
    // Bits are only added, so the caller must start both masks at zero. A cell with neither
    // knowledge bit lands in both masks, which leaves no layout for the line.
    for (int i = 0; i < length; ++i) {
        std::uint8_t cell = cells[step * i];
        *known_filled |= std::uint64_t{(cell & cell_may_be_empty) == 0} << i;
        *known_empty |= std::uint64_t{(cell & cell_may_be_filled) == 0} << i;
    }
}

// Covers whole strides of the rows in use, including the unused columns at the right, so one copy
// of this size saves or restores the grid.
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
    // The flag check keeps lines_waiting equal to the number of flags set even when a line is
    // asked for twice; propagate relies on that count to end.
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
    std::uint64_t known_filled = 0;
    std::uint64_t known_empty = 0;
    known_masks(grid + first, step, length, &known_filled, &known_empty);
    ++line_solves;
    std::uint64_t may_fill = 0;
    std::uint64_t may_empty = 0;
    if (solve_line_masks(line_clues[line], line_clue_counts[line], length, known_filled,
                         known_empty, &may_fill, &may_empty) == 0)
        return 0;
    // Only cells that were open can become known.
    std::uint64_t settled = (may_fill ^ may_empty) & ~(known_filled | known_empty);
    // The two masks differ where just one value is possible. With may_fill 0110 and may_empty 1011
    // they differ in 1101: cells 0 and 3 become empty, cell 2 filled, and cell 1 stays open.
    while (settled != 0) {
        int i = __builtin_ctzll(settled);
        settled &= settled - 1;
        grid[first + step * i] = (may_fill >> i & 1) != 0 ? cell_known_filled : cell_known_empty;
        // Cell i of a row lies on column i, and cell i of a column on row i. The line itself need
        // not wait again: its layouts are already fully used, and writing down what they agree on
        // rules none out.
        wait_line(line < grid_rows ? grid_rows + i : i);
    }
    return 1;
}

// Line logic until no line waits. A round sweeps the lines in order and settles each one that
// waits when the sweep reaches it. Returns 0 on a contradiction (no line waits afterwards).
int propagate() {
    // This ends because a line waits again only after a crossing cell goes from open to known,
    // which happens at most once for a cell. Columns changed by a row are settled later in the
    // same round; rows changed by a column wait for the next one.
    while (lines_waiting > 0) {
        ++logic_rounds;
        for (int line = 0; line < grid_rows + grid_columns; ++line) {
            if (line_waiting[line] == 0) continue;
            line_waiting[line] = 0;
            --lines_waiting;
            if (settle_line(line) == 0) {
                // The grid stays partly narrowed after a contradiction; the caller must restore it
                // or give up. Clearing the waiting lines keeps them from leaking into the next
                // propagation.
                forget_waiting_lines();
                return 0;
            }
        }
    }
    return 1;
}

int count_open_cells() {
    int open = 0;
    // Goes by row and column, since the unused cells of each stride are marked unknown too and
    // would be counted.
    for (int row = 0; row < grid_rows; ++row)
        for (int column = 0; column < grid_columns; ++column)
            if (grid[row * max_columns + column] == cell_unknown) ++open;
    return open;
}

// Expects every cell in use to be known, since an open one would be stored as blank. The first
// solution is kept whole; of the second only the differences are.
void record_solution() {
    if (solution_count == 0) {
        std::memset(solver_solution, 0, sizeof solver_solution);
        for (int row = 0; row < grid_rows; ++row)
            for (int column = 0; column < grid_columns; ++column)
                solver_solution[row * board_stride + column] =
                    grid[row * max_columns + column] == cell_known_filled ? cell_filled
                                                                          : cell_blank;
    } else if (solution_count == 1) {
        // The clues fix how many cells of a row are filled, so a row that differs does so in at
        // least two cells. In a 2 x 2 puzzle with a single 1 for each line, the two diagonals give
        // cells (0,0) and (0,1).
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

// The clues of the puzzle being solved, for the search and the quick second solution.
void set_puzzle_lines() {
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
}

// After the first solution (in grid): one four cells away, when there is one, is the second.
void look_for_switched_solution() {
    static std::uint8_t first[max_cells];
    static std::uint8_t other[max_cells];
    // find_switched_solution works on plain 0 and 1 bytes, so the grid is translated on the way in
    // and back on the way out. The grid is overwritten only when a second solution exists.
    for (int cell = 0; cell < grid_bytes(); ++cell) first[cell] = grid[cell] == cell_known_filled;
    if (find_switched_solution(lines, first, other) == 0) return;
    for (int cell = 0; cell < grid_bytes(); ++cell)
        grid[cell] = other[cell] != 0 ? cell_known_filled : cell_known_empty;
    record_solution();
}

bool line_budget_spent() {
    // A limit of 0 means no limit. The test runs between probes, so the propagation of a single
    // probe may overshoot it.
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
                // Testing the cell again skips the second value once the first has been refuted,
                // and skips cells that earlier probes settled.
                for (int v = 0; v < 2 && grid[cell] == cell_unknown; ++v) {
                    // No line waits at this point, and propagate leaves none waiting whether it
                    // succeeds or fails, so restoring the grid alone undoes a probe.
                    std::memcpy(probe_saved, grid, static_cast<std::size_t>(grid_bytes()));
                    grid[cell] = values[v];
                    wait_cell_lines(cell);
                    int agrees = propagate();
                    std::memcpy(grid, probe_saved, static_cast<std::size_t>(grid_bytes()));
                    if (agrees != 0) continue;
                    // If filled (v = 0) contradicts, the cell must be empty, and the other way
                    // round. Should that contradict as well, neither value is possible and the
                    // puzzle has no solution.
                    grid[cell] = values[1 - v];
                    wait_cell_lines(cell);
                    if (propagate() == 0) return 0;
                    // Cells already passed may now fail a probe, so another pass is due. Each
                    // further pass needs a newly settled cell, which bounds their number.
                    settled = true;
                }
            }
        }
    }
    return 1;
}

// Counts the solutions that agree with the current, propagated grid, up to two.
void search() {
    set_puzzle_lines();
    // search runs only while the budget is not spent, so with a limit set at least one line is
    // left, and 0 is passed on only when there is no limit. With a limit of 250000 and 30000 lines
    // used, 220000 remain.
    long lines_left = search_line_limit - (line_solves - line_solves_before_search);
    long work_limit = search_line_limit > 0 ? lines_left : 0;
    if (begin_clause_search(lines, grid) != 0) {
        while (solution_count < 2) {
            int found = find_next_solution(found_solution, work_limit);
            // A negative result means the search stopped early, so the count may be too low; 0
            // ends the loop without that mark.
            if (found < 0) search_stopped = 1;
            if (found <= 0) break;
            std::memcpy(grid, found_solution, static_cast<std::size_t>(grid_bytes()));
            record_solution();
            // When this finds a second solution the count reaches 2, which ends the loop without
            // another, costlier search. Otherwise the first solution is excluded so that the next
            // call has to find a different one.
            if (solution_count == 1) look_for_switched_solution();
            if (solution_count < 2) exclude_solution(found_solution);
        }
    }
    search_guesses = clause_search_decisions;
    logic_rounds += clause_search_decisions;  // each decision is followed by a round
    line_solves += clause_search_work;
}

}  // namespace

int clue_list_length(const std::uint8_t* list) {
    // A list that uses all max_clues entries has no 0 to end it, so the bound stops the count. A
    // list 3, 1, 0, 5 has length 2.
    int length = 0;
    while (length < max_clues && list[length] != 0) ++length;
    return length;
}

int set_clues_from_picture(int rows, int columns, const std::uint8_t* picture) {
    rows = bounded(rows, max_rows);
    columns = bounded(columns, max_columns);
    // Clearing the whole tables also supplies the 0 that ends each list shorter than max_clues.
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
        // The extra step at i == length acts as a blank cell that closes a run touching the edge;
        // the picture is not read there. For filled, filled, blank, filled, filled, filled, the 2
        // is stored at i = 2 and the 3 at i = 6.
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
    if (length < 0 || length > max_line_length) return 0;
    std::uint64_t known_filled = 0;
    std::uint64_t known_empty = 0;
    known_masks(cells, 1, length, &known_filled, &known_empty);
    std::uint64_t may_fill = 0;
    std::uint64_t may_empty = 0;
    if (solve_line_masks(clues, clue_count, length, known_filled, known_empty, &may_fill,
                         &may_empty) == 0)
        return 0;
    // The cells are written only after success, so a contradiction leaves them alone. A run of 3
    // in five open cells gives 3, 3, 2, 3, 3: only the middle cell is filled in every layout.
    for (int i = 0; i < length; ++i)
        cells[i] = static_cast<std::uint8_t>((may_empty >> i & 1 ? cell_may_be_empty : 0) |
                                             (may_fill >> i & 1 ? cell_may_be_filled : 0));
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
    // Every line has to be settled at least once, even one without clues, whose cells all become
    // empty.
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
    // A result of 0 from probing proves there is no solution, so the search is skipped and the
    // count stays 0. If probing settles every cell, the search still has to run, because probing
    // records no solution itself.
    if (cells_open_after_line_logic > probe_open_limit || probe_cells() != 0) {
        if (line_budget_spent())
            search_stopped = 1;
        else
            search();
    }
    search_line_solves = line_solves - line_solves_before_search;
}
