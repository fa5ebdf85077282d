// SPDX-License-Identifier: MIT
#include "formats/non_format.h"

#include <cctype>
#include <vector>

namespace {

// One line of the text with its place in it. Blank and comment lines are kept too, so the numbers
// in refusals match the text as an editor shows it.
struct source_line {
    int number;
    std::string text;  // without its line end, blanks around it removed
};

// Strips blanks at both ends; text of blanks alone gives an empty string. The carriage return
// counts as a blank, so lines ended by CR LF read like those ended by LF.
std::string trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\f\v");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\f\v") - first + 1);
}

// Cuts at each line feed and numbers the pieces from 1. A line feed at the very end adds no empty
// line after it: "a\nb\n" gives two lines, and an empty text gives none.
std::vector<source_line> split_lines(const std::string& text) {
    std::vector<source_line> lines;
    std::size_t start = 0;
    int number = 1;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back({number++, trim(text.substr(start, end - start))});
        start = end + 1;
    }
    return lines;
}

// Reads one text in a single pass. read_lines hands each line to a take_ method, which stores into
// result_ or records a refusal through fail and returns false, and that false is passed straight
// up. The state builds up and is not reset, so each text needs its own reader.
class non_reader {
  public:
    explicit non_reader(const std::string& text) : lines_(split_lines(text)) {}

    bool read(non_puzzle& puzzle, non_refusal& refusal);

  private:
    // Always false: the reader stops at the first refusal.
    bool fail(non_error error, int line, const std::string& words) {
        refusal_ = {error, line, words};
        return false;
    }
    bool read_lines();
    // The line named when something is absent from the text as a whole; 1 for an empty text, as
    // there is no line to point to.
    int last_line() const { return lines_.empty() ? 1 : lines_.back().number; }

    bool take_size(const source_line& line, const std::string& word, const std::string& value,
                   int& size, int& size_line);
    bool take_words(const source_line& line, const std::string& value, std::string& words);
    bool take_clue_line(const source_line& line, int length, const char* kind, int index,
                        std::vector<int>& runs);
    bool take_section(std::size_t& at, bool rows);
    bool take_goal(const source_line& line, const std::string& value);
    static int first_differing_row(const picture& goal, const puzzle_data& puzzle);

    std::vector<source_line> lines_;
    // Filled while the lines are read, so after a refusal it holds whatever was taken up to then.
    non_puzzle result_;
    non_refusal refusal_;
    // These numbers double as flags: 0 means not seen yet, which works because lines count from 1.
    // They also give refusals the line to name.
    int width_line_ = 0;
    int height_line_ = 0;
    int rows_line_ = 0;
    int columns_line_ = 0;
    int goal_line_ = 0;
    // The goal's cells as text. They wait here until the last line is read, because a goal may
    // stand before the width and height it is measured against.
    std::string goal_cells_;
};

// Shared by width and height; word only serves the messages. size_line is 0 until the first such
// line is taken, so size is compared only once it holds a value from the text.
bool non_reader::take_size(const source_line& line, const std::string& word,
                           const std::string& value, int& size, int& size_line) {
    // At most four digits, so std::stoi cannot overflow and width times height stays below
    // 100,000,000, within an int. A sign, a fraction or an empty value is refused here too.
    bool digits = !value.empty() && value.size() <= 4;
    for (char c : value) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits || std::stoi(value) < 1)
        return fail(non_error::bad_size, line.number,
                    word + " needs a positive number, not \"" + value + "\"");
    int given = std::stoi(value);
    // Repeating the same size is allowed. A different one must be refused, because a section
    // already read took its number of lines from the first.
    if (size_line != 0 && given != size)
        return fail(non_error::size_contradicts, line.number,
                    word + " " + value + " contradicts " + word + " " + std::to_string(size) +
                        " on line " + std::to_string(size_line));
    size = given;
    size_line = line.number;
    return true;
}

// A quoted text (with \" and \\ inside) or the bare rest of the line.
bool non_reader::take_words(const source_line& line, const std::string& value, std::string& words) {
    words.clear();
    if (value.empty() || value[0] != '"') {
        words = value;
        return true;
    }
    for (std::size_t i = 1; i < value.size(); ++i) {
        // A backslash takes the next character as it is, whichever it is, so \" does not end the
        // text. A backslash as the last character has nothing to escape and stands for itself.
        if (value[i] == '\\' && i + 1 < value.size()) {
            words += value[++i];
        } else if (value[i] == '"') {
            // Whatever follows the closing quote on the line is ignored.
            return true;
        } else {
            words += value[i];
        }
    }
    return fail(non_error::no_closing_quote, line.number, "the quoted text has no closing quote");
}

// Turns one clue line into runs and checks that they fit in length cells. index counts from 0, the
// messages from 1. An empty line leaves runs empty, which means a line without filled cells.
bool non_reader::take_clue_line(const source_line& line, int length, const char* kind, int index,
                                std::vector<int>& runs) {
    runs.clear();
    const std::string& text = line.text;
    std::size_t start = 0;
    // start may equal the text's size: after a trailing comma, as in "3,", one more, empty piece
    // is read and refused instead of being dropped.
    while (start <= text.size() && !text.empty()) {
        std::size_t comma = text.find(',', start);
        std::string piece = trim(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // Three digits at most keep std::stoi in range; blanks around a number were already
        // trimmed, so "3, 1" is accepted.
        bool digits = !piece.empty() && piece.size() <= 3;
        for (char c : piece) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (!digits)
            return fail(non_error::not_a_clue, line.number,
                        std::string(kind) + " " + std::to_string(index + 1) + ": \"" + piece +
                            "\" is not a clue");
        runs.push_back(std::stoi(piece));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // A lone 0 is stored as an empty list, the same as an empty line, so later comparisons see a
    // single form for no runs.
    if (runs.size() == 1 && runs[0] == 0) {
        runs.clear();
        return true;
    }
    // Runs need one empty cell between neighbours. Each adds its length plus one, and starting at
    // -1 takes back the gap after the last: 3,1,2 gives -1 + 4 + 2 + 3 = 8 cells.
    int needed = -1;
    for (int run : runs) {
        if (run == 0)
            return fail(non_error::zero_beside_others, line.number,
                        std::string(kind) + " " + std::to_string(index + 1) +
                            ": a clue of 0 stands beside others");
        needed += run + 1;
    }
    if (needed > length)
        return fail(non_error::clues_too_long, line.number,
                    std::string(kind) + " " + std::to_string(index + 1) + " needs " +
                        std::to_string(needed) + " cells, but has " + std::to_string(length));
    return true;
}

// The clue lines after "rows" or "columns" (comment lines between them skipped). Returns the
// index of the last line used in at.
bool non_reader::take_section(std::size_t& at, bool rows) {
    // The reference stays on the heading while at moves on, so refusals about the section itself
    // can still name its line.
    const source_line& heading = lines_[at];
    // Rows are counted by the height and measured by the width, columns the other way round: at 10
    // wide and 5 high, "rows" takes 5 lines of up to 10 cells each.
    int count = rows ? result_.puzzle.height : result_.puzzle.width;
    int length = rows ? result_.puzzle.width : result_.puzzle.height;
    const char* kind = rows ? "row" : "column";
    if ((rows ? rows_line_ : columns_line_) != 0)
        return fail(non_error::section_twice, heading.number,
                    std::string(rows ? "rows" : "columns") + " given twice");
    if (width_line_ == 0 || height_line_ == 0)
        return fail(non_error::section_before_size, heading.number,
                    std::string(rows ? "rows" : "columns") + " before the width and height lines");
    (rows ? rows_line_ : columns_line_) = heading.number;
    auto& lists = rows ? result_.puzzle.rows : result_.puzzle.columns;
    for (int index = 0; index < count; ++index) {
        // Only comment lines are skipped. An empty line counts as the clue line of a row or column
        // without runs, so a blank line right after the heading uses up the first place.
        ++at;
        while (at < lines_.size() && !lines_[at].text.empty() && lines_[at].text[0] == '#') ++at;
        if (at >= lines_.size())
            return fail(non_error::section_ends_early, last_line(),
                        std::string(rows ? "rows" : "columns") + " end after " +
                            std::to_string(index) + " of " + std::to_string(count) + " clue lines");
        std::vector<int> runs;
        if (!take_clue_line(lines_[at], length, kind, index, runs)) return false;
        lists.push_back(runs);
    }
    return true;
}

// Checks only the characters; the number of cells is checked once all lines are read. A later goal
// line replaces an earlier one.
bool non_reader::take_goal(const source_line& line, const std::string& value) {
    std::string cells;
    if (!take_words(line, value, cells)) return false;
    for (char c : cells)
        if (c != '0' && c != '1')
            return fail(non_error::bad_goal_cell, line.number,
                        "the goal holds a cell that is not 0 or 1");
    goal_cells_ = cells;
    goal_line_ = line.number;
    return true;
}

// Derives the clues from the goal and compares them row by row. Returns the index from 0, or -1
// when the rows agree, which leaves the difference to the columns.
int non_reader::first_differing_row(const picture& goal, const puzzle_data& puzzle) {
    puzzle_data made = clues_of_picture(goal);
    for (int row = 0; row < puzzle.height; ++row)
        if (made.rows[row] != puzzle.rows[row]) return row;
    return -1;
}

// Hands over the result even after a refusal, and clears the refusal on success so that nothing
// from an earlier call stays in it.
bool non_reader::read(non_puzzle& puzzle, non_refusal& refusal) {
    bool read = read_lines();
    puzzle = result_;
    refusal = read ? non_refusal{} : refusal_;
    return read;
}

// First takes the lines in any order, apart from the sections needing both sizes before them, then
// makes the checks that need the whole text: sizes, goal length, absent sections, and goal against
// clues.
bool non_reader::read_lines() {
    puzzle_data& puzzle = result_.puzzle;
    for (std::size_t at = 0; at < lines_.size(); ++at) {
        const source_line& line = lines_[at];
        if (line.text.empty() || line.text[0] == '#') continue;
        // Splits the line at its first blank into a key and its value. The line is trimmed and not
        // empty, so word has at least one character and word[0] below is valid.
        std::size_t space = line.text.find_first_of(" \t");
        std::string word = line.text.substr(0, space);
        std::string value = space == std::string::npos ? "" : trim(line.text.substr(space));
        bool taken = true;
        if (word == "width") {
            taken = take_size(line, word, value, puzzle.width, width_line_);
        } else if (word == "height") {
            taken = take_size(line, word, value, puzzle.height, height_line_);
        } else if (word == "rows" || word == "columns") {
            // Moves at to the section's last clue line; the loop's own step then goes on to the
            // line after it.
            taken = take_section(at, word == "rows");
        } else if (word == "goal") {
            taken = take_goal(line, value);
        } else if (word == "title") {
            taken = take_words(line, value, result_.title);
        } else if (word == "by") {
            taken = take_words(line, value, result_.by);
        } else if (word == "copyright") {
            taken = take_words(line, value, result_.copyright);
        } else if (word == "license") {
            taken = take_words(line, value, result_.license);
        } else if (word == "catalogue") {
            taken = take_words(line, value, result_.catalogue);
        } else if (word == "rotate") {
            // Any value other than exactly "1" turns the setting off, and the last such line
            // counts.
            puzzle.rotated = value == "1";
        } else if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == ',') {
            // A clue line outside the sections: more lines than the size allows.
            return fail(non_error::clue_line_beyond, line.number,
                        "a clue line beyond the " +
                            std::string(rows_line_ > columns_line_ ? "rows" : "columns") +
                            " that the size gives");
        }
        if (!taken) return false;
    }

    if (width_line_ == 0) return fail(non_error::no_width, last_line(), "no width line");
    if (height_line_ == 0) return fail(non_error::no_height, last_line(), "no height line");
    // Tests the line number, not the cells, so that a goal of "" is still refused for its length.
    if (goal_line_ != 0) {
        int cells = puzzle.width * puzzle.height;
        if (static_cast<int>(goal_cells_.size()) != cells)
            return fail(non_error::goal_size, goal_line_,
                        "the goal has " + std::to_string(goal_cells_.size()) + " cells; " +
                            std::to_string(puzzle.width) + " x " + std::to_string(puzzle.height) +
                            " needs " + std::to_string(cells));
        picture goal{puzzle.width, puzzle.height, {}};
        for (char c : goal_cells_) goal.filled.push_back(c == '1' ? 1 : 0);
        result_.goal = goal;
    }
    // Either section may be absent when a goal is given. Only the absent one is filled from the
    // goal; the one that was read stays and is checked against the goal below.
    if (rows_line_ == 0 || columns_line_ == 0) {
        if (!result_.goal)
            return rows_line_ == 0
                       ? fail(non_error::no_rows, last_line(), "no rows section (and no goal)")
                       : fail(non_error::no_columns, last_line(),
                              "no columns section (and no goal)");
        puzzle_data made = clues_of_picture(*result_.goal);
        if (rows_line_ == 0) puzzle.rows = made.rows;
        if (columns_line_ == 0) puzzle.columns = made.columns;
    }
    if (result_.goal && !picture_fits(*result_.goal, puzzle)) {
        int row = first_differing_row(*result_.goal, puzzle);
        return row >= 0 ? fail(non_error::goal_contradicts_row, goal_line_,
                               "the goal contradicts the clues of row " + std::to_string(row + 1))
                        : fail(non_error::goal_contradicts_clues, goal_line_,
                               "the goal contradicts the column clues");
    }
    return true;
}

// A quoted text, with quotes and backslashes escaped.
std::string quoted(const std::string& words) {
    std::string text = "\"";
    for (char c : words) {
        // The counterpart of take_words: a"b is written as "a\"b" and reads back as a"b.
        if (c == '"' || c == '\\') text += '\\';
        if (c != '\n') text += c;  // a line end cannot stand inside a line
    }
    return text + "\"";
}

// The runs joined by commas, such as "3,1,2". An empty list becomes "0", which take_clue_line
// turns back into an empty list.
std::string clue_line(const std::vector<int>& runs) {
    if (runs.empty()) return "0";
    std::string text;
    for (std::size_t i = 0; i < runs.size(); ++i)
        text += (i > 0 ? "," : "") + std::to_string(runs[i]);
    return text;
}

}  // namespace

bool read_non_form(const std::string& text, non_puzzle& puzzle, non_refusal& refusal) {
    return non_reader(text).read(puzzle, refusal);
}

// Writes text in the order the reader needs: both sizes before the sections, and the clue lines
// directly under their heading. The blank lines stand only before a heading or the goal, where the
// reader skips them.
std::string write_non_form(const non_puzzle& puzzle) {
    std::string text;
    auto words = [&text](const char* key, const std::string& value) {
        // An empty text gets no line at all; the reader then leaves that field empty as well.
        if (!value.empty()) text += std::string(key) + " " + quoted(value) + "\n";
    };
    words("catalogue", puzzle.catalogue);
    words("title", puzzle.title);
    words("by", puzzle.by);
    words("copyright", puzzle.copyright);
    words("license", puzzle.license);
    text += "width " + std::to_string(puzzle.puzzle.width) + "\n";
    text += "height " + std::to_string(puzzle.puzzle.height) + "\n";
    if (puzzle.puzzle.rotated) text += "rotate 1\n";
    text += "\nrows\n";
    for (const auto& runs : puzzle.puzzle.rows) text += clue_line(runs) + "\n";
    text += "\ncolumns\n";
    for (const auto& runs : puzzle.puzzle.columns) text += clue_line(runs) + "\n";
    if (puzzle.goal) {
        std::string cells;
        // Any cell other than 0 is written as 1, in the order the picture stores them.
        for (std::uint8_t cell : puzzle.goal->filled) cells += cell != 0 ? '1' : '0';
        text += "\ngoal " + quoted(cells) + "\n";
    }
    return text;
}
