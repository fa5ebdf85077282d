// The solver's search: every line becomes clauses over its cells and the states of an
// automaton that reads the line cell by cell, and a conflict-driven clause-learning search
// finds solutions one after another. Unit propagation over a line's clauses settles exactly the
// cells the line solver settles, and each contradiction teaches a clause, so that a loose
// puzzle does not repeat the same dead end in other places.
#pragma once

#include <cstdint>

#include "puzzle_files/switched_solution.h"

// Builds the clauses of the puzzle for the cells still open in grid (knowledge bytes at row x
// max_columns + column; the known cells are taken as they are). Returns 0 when the known cells
// already contradict a line.
int begin_clause_search(const puzzle_lines& lines, const std::uint8_t* grid);

// Looks for a solution not yet found. Returns 1 with it in solution (cell_known_filled or
// cell_known_empty at row x max_columns + column), 0 when there is none, -1 when
// clause_search_work reached work_limit (when not 0) first.
int find_next_solution(std::uint8_t* solution, long work_limit);

// Rules out a solution (as find_next_solution gives it) from the solutions still to be found.
void exclude_solution(const std::uint8_t* solution);

// Values propagated, decisions and conflicts since begin_clause_search.
extern long clause_search_work;
extern long clause_search_decisions;
extern long clause_search_conflicts;
