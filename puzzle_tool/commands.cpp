// SPDX-License-Identifier: MIT
#include "puzzle_tool/commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "formats/non_format.h"
#include "formats/puzzle_text.h"
#include "model/puzzle_model.h"
#include "platform/host.h"
#include "puzzle_tool/author_checks.h"
#include "puzzle_tool/game_files.h"
#include "puzzle_tool/pictures.h"
#include "puzzle_tool/puzzle_data.h"
#include "puzzle_tool/sheet.h"
#include "puzzle_tool/text_codes.h"
#include "solver/solver.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* usage =
    "Usage: tavik-puzzle check [--json] [--limit=N] FILE...\n"
    "       tavik-puzzle solve [--force] [--limit=N] FILE\n"
    "       tavik-puzzle convert [--title=TEXT] [--rotate] IN OUT\n"
    "       tavik-puzzle print [--solution] [--paper=a4|letter|fit] FILE OUT.svg|OUT.png\n"
    "Forms: .PZQ (block form), .TXT (grid form), .non; pictures: .pbm (P1, P4) and text\n"
    "pictures of '#' and '.'. See tavik-puzzle(6).\n";

struct options {
    bool json = false;
    bool force = false;
    bool rotate = false;
    bool solution = false;
    std::optional<std::string> title;
    std::optional<paper_size> paper;  // the locale's when not given
    long limit = default_line_limit;
    std::vector<std::string> files;
};

std::string lower_extension(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool is_game_form(const std::string& path) {
    std::string extension = lower_extension(path);
    return extension != ".non" && extension != ".pbm";
}

// A puzzle read from any form, with what the form carried beside the clues.
struct loaded {
    puzzle_data puzzle;
    non_puzzle words;  // the .non words (title in UTF-8), when read from .non
    bool from_non = false;
    bool from_picture = false;
    bool by_game_reader = false;  // read as the game reads it
    std::vector<std::string> warnings;
};

// The title as the game's hint: Shift-JIS, cut as the reader cuts hints.
std::string hint_of_title(const std::string& path, const std::string& title,
                          std::vector<std::string>& warnings) {
    converted_text converted = utf8_to_shift_jis(title);
    if (!converted.dropped.empty())
        warnings.push_back(path + ": the title's characters \"" + converted.dropped +
                           "\" have no Shift-JIS code and were dropped");
    std::string hint = converted.text;
    std::vector<char> buffer(hint.begin(), hint.end());
    buffer.push_back('\0');
    clean_hint(buffer.data(), 49);
    std::string cleaned = buffer.data();
    std::string trimmed = hint;
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= 0x20)
        trimmed.pop_back();
    if (cleaned.size() < trimmed.size() && cleaned == trimmed.substr(0, cleaned.size()))
        warnings.push_back(path + ": the title was cut to " + std::to_string(cleaned.size()) +
                           " bytes, as the game cuts hints: \"" + shift_jis_to_utf8(cleaned).text +
                           "\"");
    return cleaned;
}

// With game_limits, a puzzle the game cannot play is refused; without, the solver takes any
// puzzle up to its own size, with a warning saying what keeps the game from playing it.
loaded read_any(const std::string& path, const options& given, bool game_limits) {
    loaded result;
    std::string extension = lower_extension(path);
    if (is_game_form(path)) {
        std::string bytes = read_host_file(path);
        refuse_binary(path, bytes);
        if (is_text_picture(bytes)) {  // the game finds no puzzle in such a file
            result.puzzle = clues_of_picture(read_text_picture(path, bytes));
            result.from_picture = true;
        } else {
            result.puzzle = read_game_puzzle(path);
            result.by_game_reader = true;
        }
    } else if (extension == ".pbm") {
        result.puzzle = clues_of_picture(read_pbm(path, read_host_file(path)));
        result.from_picture = true;
    } else {
        std::string bytes = read_host_file(path);
        refuse_binary(path, bytes);
        result.words = read_non(path, bytes);
        result.from_non = true;
        result.puzzle = result.words.puzzle;
        result.puzzle.hint = hint_of_title(path, result.words.title, result.warnings);
    }
    if (given.title) result.puzzle.hint = hint_of_title(path, *given.title, result.warnings);
    if (given.rotate) result.puzzle.rotated = true;
    std::string problem = playability_problem(result.puzzle);
    if (problem.empty()) return result;
    bool solver_takes_it =
        result.puzzle.width <= solver_max_size && result.puzzle.height <= solver_max_size;
    if (game_limits || !solver_takes_it)
        throw tool_error(path + ": the game cannot play it: " + problem);
    result.warnings.push_back(path + ": the game cannot play it: " + problem);
    return result;
}

solve_report solve(const puzzle_data& puzzle, long limit) {
    return ::solve(clue_set{puzzle.rows, puzzle.columns}, solve_limits{limit});
}

bool settled_unique(const solve_report& report) {
    return report.outcome == solve_outcome::one_solution;
}

picture solution_picture(const puzzle_data& puzzle, const solve_report& report) {
    picture image{puzzle.width, puzzle.height, {}};
    for (int r = 0; r < puzzle.height; ++r)
        for (int c = 0; c < puzzle.width; ++c) image.filled.push_back(report.filled(r, c));
    return image;
}

int total(const std::vector<std::vector<int>>& lists) {
    int sum = 0;
    for (const auto& list : lists)
        for (int run : list) sum += run;
    return sum;
}

std::string json_text(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string check_line(const std::string& path, const puzzle_data& puzzle,
                       const solve_report& report) {
    int rows = total(puzzle.rows);
    int columns = total(puzzle.columns);
    std::string line =
        path + ": " + std::to_string(puzzle.width) + " x " + std::to_string(puzzle.height) + ", ";
    line += rows == columns ? "totals agree, "
                            : "totals differ (rows " + std::to_string(rows) + ", columns " +
                                  std::to_string(columns) + "), ";
    switch (report.outcome) {
        case solve_outcome::not_settled:
            line += "solutions not settled (the search stopped after " +
                    std::to_string(report.search_lines) + " lines and " +
                    std::to_string(report.guesses) + " guesses, " +
                    std::to_string(report.solutions_found) + " found), ";
            break;
        case solve_outcome::no_solution:
            line += "no solution, ";
            break;
        case solve_outcome::one_solution:
            line += "1 solution, ";
            break;
        case solve_outcome::more_than_one:
            line += "more than one solution (" + differences_text(report) + "), ";
            break;
    }
    if (report.solved_by_line_logic)
        line += "line logic solves it, ";
    else if (report.open_after_line_logic == 0)
        line += "line logic finds a contradiction, ";
    else
        line +=
            "line logic leaves " + std::to_string(report.open_after_line_logic) + " cells open, ";
    return line + "difficulty " + std::to_string(report.difficulty);
}

std::string check_json(const std::string& path, const puzzle_data& puzzle,
                       const solve_report& report) {
    int rows = total(puzzle.rows);
    int columns = total(puzzle.columns);
    std::string json =
        "{\"file\": " + json_text(path) + ", \"width\": " + std::to_string(puzzle.width) +
        ", \"height\": " + std::to_string(puzzle.height) +
        ", \"totals_agree\": " + (rows == columns ? "true" : "false") +
        ", \"row_total\": " + std::to_string(rows) +
        ", \"column_total\": " + std::to_string(columns) +
        ", \"solutions\": " + std::to_string(report.solutions_found) +
        ", \"more_than_one\": " + (report.solutions_found > 1 ? "true" : "false") +
        ", \"settled\": " + (report.outcome != solve_outcome::not_settled ? "true" : "false");
    const auto& at = report.differences;
    if (report.solutions_found > 1)
        json += ", \"differences\": [{\"row\": " + std::to_string(at[0].row + 1) +
                ", \"column\": " + std::to_string(at[0].column + 1) +
                "}, {\"row\": " + std::to_string(at[1].row + 1) +
                ", \"column\": " + std::to_string(at[1].column + 1) + "}]";
    json += std::string(", \"line_logic\": ") + (report.solved_by_line_logic ? "true" : "false") +
            ", \"open_after_line_logic\": " + std::to_string(report.open_after_line_logic) +
            ", \"difficulty\": " + std::to_string(report.difficulty) +
            ", \"guesses\": " + std::to_string(report.guesses) +
            ", \"search_lines\": " + std::to_string(report.search_lines) + "}";
    return json;
}

// Reports a file the game takes for an empty puzzle, which no author means to make.
bool report_empty_puzzle(const std::string& path, const puzzle_data& puzzle, const options& given,
                         std::ostream& out) {
    std::string problem = empty_puzzle_problem(path, puzzle);
    if (problem.empty()) return false;
    if (given.json)
        out << "{\"file\": " << json_text(path)
            << ", \"empty_puzzle\": true, \"problem\": " << json_text(problem) << "}\n";
    else
        out << path << ": " << problem << "\n";
    return true;
}

int check(const options& given, std::ostream& out, std::ostream& err) {
    if (given.files.empty()) {
        err << usage;
        return 2;
    }
    int status = 0;
    for (const std::string& path : given.files) {
        tool_machine machine;
        try {
            loaded puzzle = read_any(path, given, false);
            for (const std::string& warning : puzzle.warnings)
                err << "tavik-puzzle: " << warning << "\n";
            if (puzzle.by_game_reader && report_empty_puzzle(path, puzzle.puzzle, given, out)) {
                status = std::max(status, 1);
                continue;
            }
            solve_report report = solve(puzzle.puzzle, given.limit);
            out << (given.json ? check_json(path, puzzle.puzzle, report)
                               : check_line(path, puzzle.puzzle, report))
                << "\n";
            if (!settled_unique(report)) status = std::max(status, 1);
        } catch (const tool_error& error) {
            err << "tavik-puzzle: " << error.what() << "\n";
            if (given.json)
                out << "{\"file\": " << json_text(path)
                    << ", \"error\": " << json_text(error.what()) << "}\n";
            status = 2;
        }
    }
    return status;
}

int solve_command(const options& given, std::ostream& out, std::ostream& err) {
    if (given.files.size() != 1) {
        err << usage;
        return 2;
    }
    const std::string& path = given.files[0];
    tool_machine machine;
    try {
        if (!is_game_form(path) || lower_extension(path) == ".non")
            throw tool_error(path +
                             ": the game reads only the block form and the grid form; "
                             "convert it first");
        puzzle_data puzzle = read_game_puzzle(path);
        solve_report report = solve(puzzle, given.limit);
        std::string refusal;
        if (report.outcome == solve_outcome::not_settled)
            refusal = "the search stopped after " + std::to_string(report.search_lines) +
                      " lines (--limit=0 lets it go on)";
        else if (report.outcome == solve_outcome::no_solution)
            refusal = "it has no solution";
        else if (report.outcome == solve_outcome::more_than_one)
            refusal = "it has more than one solution (" + differences_text(report) + ")";
        if (!refusal.empty()) {
            err << "tavik-puzzle: " << path << ": " << refusal << "; no answer written\n";
            return 1;
        }
        std::string dos_name = enter_directory_of(path);
        std::string answer = answer_name_for(dos_name);
        // The answer's host name in the folder as the user named it.
        std::string given_answer =
            (fs::path(path).parent_path() / fs::path(machine_host_path(answer.c_str())).filename())
                .string();
        if (dos_file_exists(answer) && !given.force) {
            err << "tavik-puzzle: " << given_answer << " exists (--force replaces it)\n";
            return 1;
        }
        std::vector<std::uint8_t> board(max_rows * board_stride, cell_blank);
        for (int r = 0; r < puzzle.height; ++r)
            for (int c = 0; c < puzzle.width; ++c)
                if (report.filled(r, c)) board[r * board_stride + c] = cell_filled;
        write_answer_beside(given_answer, board.data(), puzzle.height, puzzle.width);
        out << "wrote " << given_answer << "\n";
        return 0;
    } catch (const tool_error& error) {
        err << "tavik-puzzle: " << error.what() << "\n";
        return 2;
    }
}

int convert(const options& given, std::ostream& out, std::ostream& err) {
    if (given.files.size() != 2) {
        err << usage;
        return 2;
    }
    const std::string& in = given.files[0];
    const std::string& target = given.files[1];
    std::string extension = lower_extension(target);
    tool_machine machine;
    try {
        if (extension != ".pzq" && extension != ".txt" && extension != ".non")
            throw tool_error(target + ": the form is chosen by the extension: .PZQ, .TXT or .non");
        loaded puzzle = read_any(in, given, extension != ".non");
        if (puzzle.from_non && extension != ".non")
            puzzle.warnings.push_back(dropped_words_warning(in, puzzle.words, target));
        // A picture's clues are checked for the author; a .non file carries the goal.
        std::optional<solve_report> report;
        if (puzzle.from_picture || extension == ".non") report = solve(puzzle.puzzle, given.limit);
        if (puzzle.from_picture)
            for (const std::string& warning : clue_warnings(in, *report))
                puzzle.warnings.push_back(warning);
        for (const std::string& warning : puzzle.warnings)
            if (!warning.empty()) err << "tavik-puzzle: " << warning << "\n";
        if (extension == ".non") {
            non_puzzle words = puzzle.words;
            words.puzzle = puzzle.puzzle;
            words.puzzle.hint.clear();
            if (!puzzle.from_non || given.title)
                words.title = shift_jis_to_utf8(puzzle.puzzle.hint).text;
            words.goal.reset();
            if (settled_unique(*report)) words.goal = solution_picture(puzzle.puzzle, *report);
            write_host_file(target, write_non_form(words));
        } else {
            write_game_puzzle(puzzle.puzzle, target);
        }
        out << "wrote " << target << "\n";
        return 0;
    } catch (const tool_error& error) {
        err << "tavik-puzzle: " << error.what() << "\n";
        return 2;
    }
}

int print(const options& given, std::ostream& out, std::ostream& err) {
    if (given.files.size() != 2) {
        err << usage;
        return 2;
    }
    tool_machine machine;
    try {
        loaded puzzle = read_any(given.files[0], given, false);
        for (const std::string& warning : puzzle.warnings)
            err << "tavik-puzzle: " << warning << "\n";
        std::optional<picture> solution;
        if (given.solution) {
            solve_report report = solve(puzzle.puzzle, given.limit);
            if (!settled_unique(report)) {
                err << "tavik-puzzle: " << given.files[0]
                    << ": --solution needs a puzzle with exactly one solution\n";
                return 1;
            }
            solution = solution_picture(puzzle.puzzle, report);
        }
        print_sheet(puzzle.puzzle, solution ? &*solution : nullptr,
                    given.paper.value_or(paper_of_locale()), given.files[1]);
        out << "wrote " << given.files[1] << "\n";
        return 0;
    } catch (const tool_error& error) {
        err << "tavik-puzzle: " << error.what() << "\n";
        return 2;
    }
}

}  // namespace

int run_puzzle_tool(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) {
    if (arguments.empty()) {
        err << usage;
        return 2;
    }
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h") {
        out << usage;
        return 0;
    }
    if (command == "--version") {
        out << "tavik-puzzle " TAVIK_VERSION "\n";
        return 0;
    }
    options given;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--json") {
            given.json = true;
        } else if (argument == "--force") {
            given.force = true;
        } else if (argument == "--rotate") {
            given.rotate = true;
        } else if (argument == "--solution") {
            given.solution = true;
        } else if (argument.rfind("--paper=", 0) == 0) {
            given.paper = paper_named(argument.substr(8));
            if (!given.paper) {
                err << "tavik-puzzle: bad option " << argument << " (a4, letter or fit)\n";
                return 2;
            }
        } else if (argument.rfind("--title=", 0) == 0) {
            given.title = argument.substr(8);
        } else if (argument.rfind("--limit=", 0) == 0) {
            std::string digits = argument.substr(8);
            bool valid = !digits.empty() && digits.size() < 10 &&
                         std::all_of(digits.begin(), digits.end(), [](char c) {
                             return std::isdigit(static_cast<unsigned char>(c));
                         });
            if (!valid) {
                err << "tavik-puzzle: bad option " << argument
                    << " (lines the search may solve, 0 for no limit)\n";
                return 2;
            }
            given.limit = std::stol(digits);
        } else if (argument.rfind("--", 0) == 0) {
            err << "tavik-puzzle: unknown option " << argument << "\n" << usage;
            return 2;
        } else {
            given.files.push_back(argument);
        }
    }
    if (command == "check") return check(given, out, err);
    if (command == "solve") return solve_command(given, out, err);
    if (command == "convert") return convert(given, out, err);
    if (command == "print") return print(given, out, err);
    err << "tavik-puzzle: unknown command " << command << "\n" << usage;
    return 2;
}
