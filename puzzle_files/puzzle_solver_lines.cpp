#include "puzzle_files/puzzle_solver_lines.h"

#include "model/puzzle_model.h"

// Positions run from 0 to length + 1: position p says the cells before p are laid out. Cell
// length is a sentinel that is always empty, so that every run is followed by an empty cell.

namespace {

constexpr int max_mask_length = 62;  // positions up to length + 1 stay within 64 bits

std::uint64_t low_bits(int count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Positions reached from the seeds by passing over cells that may be empty: a seed's carry
// runs up through a stretch of set bits of may_empty.
std::uint64_t extend_right(std::uint64_t seeds, std::uint64_t may_empty) {
    std::uint64_t movable = seeds & may_empty;
    return seeds | ((may_empty + movable) ^ may_empty ^ movable);
}

// Positions from which a seed is reached over cells that may be empty.
std::uint64_t extend_left(std::uint64_t seeds, std::uint64_t may_empty) {
    std::uint64_t pass = may_empty;
    seeds |= pass & (seeds >> 1);
    pass &= pass >> 1;
    seeds |= pass & (seeds >> 2);
    pass &= pass >> 2;
    seeds |= pass & (seeds >> 4);
    pass &= pass >> 4;
    seeds |= pass & (seeds >> 8);
    pass &= pass >> 8;
    seeds |= pass & (seeds >> 16);
    pass &= pass >> 16;
    seeds |= pass & (seeds >> 32);
    return seeds;
}

// Starts s where cells s .. s+run-1 may all be filled.
std::uint64_t run_fits(std::uint64_t may_fill, int run) {
    std::uint64_t fits = may_fill;
    int covered = 1;
    while (2 * covered <= run) {
        fits &= fits >> covered;
        covered *= 2;
    }
    if (covered < run) fits &= fits >> (run - covered);
    return fits;
}

// Cells s .. s+run-1 for every start s.
std::uint64_t run_cover(std::uint64_t starts, int run) {
    std::uint64_t cover = starts;
    int covered = 1;
    while (2 * covered <= run) {
        cover |= cover << covered;
        covered *= 2;
    }
    if (covered < run) cover |= cover << (run - covered);
    return cover;
}

}  // namespace

int solve_line_masks(const std::uint8_t* clues, int clue_count, int length,
                     std::uint64_t known_filled, std::uint64_t known_empty, std::uint64_t* may_fill,
                     std::uint64_t* may_empty) {
    if (length < 0 || length > max_mask_length || clue_count < 0 || clue_count > max_clues)
        return 0;
    const std::uint64_t empty_ok = ~known_filled & low_bits(length + 1);
    const std::uint64_t fill_ok = ~known_empty & low_bits(length);
    // reached[j]: positions after runs 0 .. j-1; starts[j]: starts of run j that the runs
    // before allow; rest[j]: positions from which runs j .. clue_count-1 fit; ends[j]: starts of
    // run j that the runs after allow.
    std::uint64_t reached[max_clues + 1];
    std::uint64_t starts[max_clues];
    std::uint64_t fits[max_clues];
    std::uint64_t rest[max_clues + 1];
    reached[0] = extend_right(1, empty_ok);
    for (int j = 0; j < clue_count; ++j) {
        int run = clues[j];
        fits[j] = run_fits(fill_ok, run) & (empty_ok >> run);
        starts[j] = reached[j] & fits[j];
        reached[j + 1] = extend_right(starts[j] << (run + 1), empty_ok);
    }
    if ((reached[clue_count] >> (length + 1) & 1) == 0) return 0;
    rest[clue_count] = extend_left(std::uint64_t{1} << (length + 1), empty_ok);
    std::uint64_t fill = 0;
    std::uint64_t empty = 0;
    for (int j = clue_count - 1; j >= 0; --j) {
        int run = clues[j];
        std::uint64_t placed = starts[j] & fits[j] & (rest[j + 1] >> (run + 1));
        rest[j] = extend_left(placed, empty_ok);
        fill |= run_cover(placed, run);
        empty |= placed << run;  // the empty cell after the run
    }
    // A cell stays empty between runs j-1 and j when the layout reaches it and goes on.
    for (int j = 0; j <= clue_count; ++j) empty |= reached[j] & empty_ok & (rest[j] >> 1);
    *may_fill = fill & low_bits(length);
    *may_empty = empty & low_bits(length);
    return 1;
}

// The line as an automaton: a state for the gap before each run (and after the last) and one
// for each filled cell of a run, in a chain, so that a set of states is a mask and the step over
// a cell a shift. Bit 0 is the start; filling moves a state up one bit, except from the last
// cell of a run (it needs an empty cell next) and the final gap; an empty cell keeps a gap
// state and moves the last cell of a run on to the next gap.
std::uint64_t line_contradiction_cells(const std::uint8_t* clues, int clue_count, int length,
                                       std::uint64_t known_filled, std::uint64_t known_empty,
                                       std::uint64_t keep) {
    const std::uint64_t known = known_filled | known_empty;
    if (length < 0 || length > max_mask_length || clue_count < 0 || clue_count > max_clues)
        return known & ~keep;
    std::uint64_t gaps = 1;
    std::uint64_t run_ends = 0;
    int state = 0;
    for (int j = 0; j < clue_count; ++j) {
        if (state + clues[j] + 1 >= 64) return known & ~keep;
        run_ends |= std::uint64_t{1} << (state + clues[j]);
        state += clues[j] + 1;
        gaps |= std::uint64_t{1} << state;
    }
    const std::uint64_t final_gap = std::uint64_t{1} << state;
    const std::uint64_t done = final_gap | (clue_count > 0 ? final_gap >> 1 : 0);
    const std::uint64_t no_fill = run_ends | final_gap;
    // reached[i]: the states the known cells allow before cell i.
    // Without branches on the cells' values: a mask of all ones or none says what a cell allows.
    std::uint64_t reached[max_mask_length + 1];
    reached[0] = 1;
    // When no state is left after some cell, the cells up to it are already a contradiction
    // and the rest need not be looked at: the way back starts there, from any state.
    int end = length;
    for (int i = 0; i < length; ++i) {
        std::uint64_t states = reached[i];
        std::uint64_t may_fill = (known_empty >> i & 1) - std::uint64_t{1};
        std::uint64_t may_empty = (known_filled >> i & 1) - std::uint64_t{1};
        reached[i + 1] = (((states & ~no_fill) << 1) & may_fill) |
                         (((states & gaps) | (states & run_ends) << 1) & may_empty);
        if (reached[i + 1] == 0) {
            end = i + 1;
            break;
        }
    }
    if (end == length && (reached[length] & done) != 0) return known & ~keep;
    // Back from the end: finishing holds the states from which the cells kept so far still
    // let the line be finished. A cell is kept only when, without it, one of them would be a
    // reached state; with it none is, since every cell is known in the forward pass.
    std::uint64_t kept = 0;
    std::uint64_t finishing = end == length && reached[length] != 0 ? done : ~std::uint64_t{0};
    for (int i = end - 1; i >= 0; --i) {
        std::uint64_t by_fill = (finishing >> 1) & ~no_fill;
        std::uint64_t by_empty = (finishing & gaps) | ((finishing >> 1) & run_ends);
        std::uint64_t either = by_fill | by_empty;
        std::uint64_t is_known = known >> i & 1;
        std::uint64_t needed = std::uint64_t{0} - (is_known & ((either & reached[i]) != 0));
        std::uint64_t filled = std::uint64_t{0} - (known_filled >> i & 1);
        std::uint64_t allowed = (by_fill & filled) | (by_empty & ~filled);
        finishing = (allowed & needed) | (either & ~needed);
        kept |= needed & (std::uint64_t{1} << i);
    }
    return kept & ~keep;
}
