// The solver's search: conflict-driven clause learning over the cells. Propagation is the
// line solver on every line whose cells changed (plus the learned clauses); a contradiction is
// explained by known cells of the line that alone leave it no layout (one pass each way over
// the line's cells, as an automaton), and the clause learned from those explanations keeps the
// search from meeting the same dead end again elsewhere. Decisions start from what the rows and
// columns agree on of each cell after a few rounds of belief propagation between them, and a
// search that finds no solution soon starts again from what they agree on after more rounds.
#pragma once

#include <cstdint>

#include "puzzle_files/switched_solution.h"

// Starts a search over the cells still open in grid (knowledge bytes at row x max_columns +
// column; the known cells are taken as they are). Returns 0 when the known cells already
// contradict a line.
int begin_clause_search(const puzzle_lines& lines, const std::uint8_t* grid);

// Looks for a solution not yet found. Returns 1 with it in solution (cell_known_filled or
// cell_known_empty at row x max_columns + column), 0 when there is none, -1 when
// clause_search_work reached work_limit (when not 0) first.
int find_next_solution(std::uint8_t* solution, long work_limit);

// Rules out a solution (as find_next_solution gives it) from the solutions still to be found.
void exclude_solution(const std::uint8_t* solution);

// Since begin_clause_search: lines solved, contradictions explained and lines weighed for the
// beliefs (the search's work), decisions, and contradictions met.
extern long clause_search_work;
extern long clause_search_decisions;
extern long clause_search_conflicts;
