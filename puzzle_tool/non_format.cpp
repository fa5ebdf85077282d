// SPDX-License-Identifier: MIT
#include "puzzle_tool/non_format.h"

#include <cctype>
#include <vector>

namespace {

struct source_line {
    // Counted from 1, so the reader can use 0 for "not given".
    int number;
    std::string text;  // without its line end, blanks around it removed
};

// Removing "\r" here is what lets files with CR LF line ends read the same as those with LF.
std::string trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\f\v");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\f\v") - first + 1);
}

// Blank lines are kept, because inside a section they stand for a row or column without clues. A
// final line end adds no extra line: "a\n" gives one line, "a\n\n" gives two.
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

// Makes one pass over the lines, collecting fields in result_, and checks what depends on several
// lines only after the pass. The results pile up in the members, so an object serves for one
// read() call.
class non_reader {
  public:
    non_reader(const std::string& path, const std::string& text)
        : path_(path), lines_(split_lines(text)) {}

    non_puzzle read();

  private:
    [[noreturn]] void fail(int line, const std::string& what) const {
        throw tool_error(path_ + ": line " + std::to_string(line) + ": " + what);
    }
    int last_line() const { return lines_.empty() ? 1 : lines_.back().number; }

    void take_size(const source_line& line, const std::string& word, const std::string& value,
                   int& size, int& size_line);
    std::string take_words(const source_line& line, const std::string& value) const;
    std::vector<int> take_clue_line(const source_line& line, int length, const char* kind,
                                    int index) const;
    std::size_t take_section(std::size_t at, bool rows);
    void take_goal(const source_line& line, const std::string& value);
    static int first_differing_row(const picture& goal, const puzzle_data& puzzle);

    std::string path_;
    std::vector<source_line> lines_;
    non_puzzle result_;
    // The line where each item was last given, 0 while it has not been seen. They serve both as
    // flags and for the error messages.
    int width_line_ = 0;
    int height_line_ = 0;
    int rows_line_ = 0;
    int columns_line_ = 0;
    int goal_line_ = 0;
    // Kept as text until the end of the pass, because the goal may stand before the width and
    // height it is measured against.
    std::string goal_cells_;
};

// Reads a size from 1 to 9999. It may be repeated only with the same value, so a section already
// read with it keeps the right number of lines.
void non_reader::take_size(const source_line& line, const std::string& word,
                           const std::string& value, int& size, int& size_line) {
    // At most four digits, so std::stoi cannot overflow; the check below calls it only when this
    // holds.
    bool digits = !value.empty() && value.size() <= 4;
    for (char c : value) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits || std::stoi(value) < 1)
        fail(line.number, word + " needs a positive number, not \"" + value + "\"");
    int given = std::stoi(value);
    if (size_line != 0 && given != size)
        fail(line.number, word + " " + value + " contradicts " + word + " " + std::to_string(size) +
                              " on line " + std::to_string(size_line));
    size = given;
    size_line = line.number;
}

// A quoted text (with \" and \\ inside) or the bare rest of the line.
std::string non_reader::take_words(const source_line& line, const std::string& value) const {
    // A bare value is returned as it stands, backslashes included.
    if (value.empty() || value[0] != '"') return value;
    std::string words;
    for (std::size_t i = 1; i < value.size(); ++i) {
        // The character after a backslash is taken literally, so \" does not end the text. A
        // backslash at the very end has nothing to escape and leads to the missing quote error.
        if (value[i] == '\\' && i + 1 < value.size()) {
            words += value[++i];
        } else if (value[i] == '"') {
            // Whatever follows the closing quote is ignored.
            return words;
        } else {
            words += value[i];
        }
    }
    fail(line.number, "the quoted text has no closing quote");
}

// Turns a line such as "3, 1" into the runs 3 and 1, and checks that they fit in length cells.
// index counts from 0 and appears in messages as index + 1.
std::vector<int> non_reader::take_clue_line(const source_line& line, int length, const char* kind,
                                            int index) const {
    std::vector<int> runs;
    const std::string& text = line.text;
    std::size_t start = 0;
    // An empty line skips the loop and gives no runs. start may equal the size after a trailing
    // comma: "3," then yields an empty piece, which is refused.
    while (start <= text.size() && !text.empty()) {
        std::size_t comma = text.find(',', start);
        std::string piece = trim(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // Three digits at most keep std::stoi in range.
        bool digits = !piece.empty() && piece.size() <= 3;
        for (char c : piece) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (!digits)
            fail(line.number, std::string(kind) + " " + std::to_string(index + 1) + ": \"" + piece +
                                  "\" is not a clue");
        runs.push_back(std::stoi(piece));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // A lone 0 means the same as an empty line; the loop below refuses a 0 among other clues.
    if (runs.size() == 1 && runs[0] == 0) return {};
    // Each run needs its cells and one gap, and the -1 takes back the gap after the last run: 3,1
    // gives -1 + 4 + 2 = 5, which just fits a length of 5.
    int needed = -1;
    for (int run : runs) {
        if (run == 0)
            fail(line.number, std::string(kind) + " " + std::to_string(index + 1) +
                                  ": a clue of 0 stands beside others");
        needed += run + 1;
    }
    if (needed > length)
        fail(line.number, std::string(kind) + " " + std::to_string(index + 1) + " needs " +
                              std::to_string(needed) + " cells, but has " + std::to_string(length));
    return runs;
}

// The clue lines after "rows" or "columns" (comment lines between them skipped). Returns the
// index of the last line used.
std::size_t non_reader::take_section(std::size_t at, bool rows) {
    // Stays valid while at moves on, since lines_ does not change during the read.
    const source_line& heading = lines_[at];
    // There is one clue line per row, so height gives the number of row clues and width the room
    // in each; for columns it is the other way round.
    int count = rows ? result_.puzzle.height : result_.puzzle.width;
    int length = rows ? result_.puzzle.width : result_.puzzle.height;
    const char* kind = rows ? "row" : "column";
    if ((rows ? rows_line_ : columns_line_) != 0)
        fail(heading.number, std::string(rows ? "rows" : "columns") + " given twice");
    // The sizes must come first: they tell how many lines belong to the section.
    if (width_line_ == 0 || height_line_ == 0)
        fail(heading.number,
             std::string(rows ? "rows" : "columns") + " before the width and height lines");
    (rows ? rows_line_ : columns_line_) = heading.number;
    auto& lists = rows ? result_.puzzle.rows : result_.puzzle.columns;
    for (int index = 0; index < count; ++index) {
        // Steps off the heading or the previous clue line. Only "#" lines are skipped after it; a
        // blank line counts as a clue line. If the section is short and a keyword comes next,
        // take_clue_line refuses that word as a clue.
        ++at;
        while (at < lines_.size() && !lines_[at].text.empty() && lines_[at].text[0] == '#') ++at;
        if (at >= lines_.size())
            fail(last_line(), std::string(rows ? "rows" : "columns") + " end after " +
                                  std::to_string(index) + " of " + std::to_string(count) +
                                  " clue lines");
        lists.push_back(take_clue_line(lines_[at], length, kind, index));
    }
    return at;
}

// Checks only the characters; read() checks the length once both sizes are known. A second goal
// replaces the first.
void non_reader::take_goal(const source_line& line, const std::string& value) {
    std::string cells = take_words(line, value);
    for (char c : cells)
        if (c != '0' && c != '1') fail(line.number, "the goal holds a cell that is not 0 or 1");
    goal_cells_ = cells;
    goal_line_ = line.number;
}

// Finds the row to name in the error message, or -1 when the rows agree and the contradiction must
// lie in the columns.
int non_reader::first_differing_row(const picture& goal, const puzzle_data& puzzle) {
    puzzle_data made = clues_of_picture(goal);
    for (int row = 0; row < puzzle.height; ++row)
        if (made.rows[row] != puzzle.rows[row]) return row;
    return -1;
}

non_puzzle non_reader::read() {
    puzzle_data& puzzle = result_.puzzle;
    for (std::size_t at = 0; at < lines_.size(); ++at) {
        const source_line& line = lines_[at];
        if (line.text.empty() || line.text[0] == '#') continue;
        // Without a blank this is npos, and substr then takes the whole line as the word.
        std::size_t space = line.text.find_first_of(" \t");
        std::string word = line.text.substr(0, space);
        std::string value = space == std::string::npos ? "" : trim(line.text.substr(space));
        if (word == "width") {
            take_size(line, word, value, puzzle.width, width_line_);
        } else if (word == "height") {
            take_size(line, word, value, puzzle.height, height_line_);
        } else if (word == "rows" || word == "columns") {
            // take_section returns the last line it used, and the loop's ++at goes on to the one
            // after it.
            at = take_section(at, word == "rows");
        } else if (word == "goal") {
            take_goal(line, value);
        } else if (word == "title") {
            result_.title = take_words(line, value);
        } else if (word == "by") {
            result_.by = take_words(line, value);
        } else if (word == "copyright") {
            result_.copyright = take_words(line, value);
        } else if (word == "license") {
            result_.license = take_words(line, value);
        } else if (word == "catalogue") {
            result_.catalogue = take_words(line, value);
        } else if (word == "rotate") {
            // Any value other than 1 turns the setting off.
            puzzle.rotated = value == "1";
        } else if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == ',') {
            // A clue line outside the sections: more lines than the size allows.
            fail(line.number, "a clue line beyond the " +
                                  std::string(rows_line_ > columns_line_ ? "rows" : "columns") +
                                  " that the size gives");
        }
    }

    // These come after the pass because a goal may precede the sizes, so a missing size is known
    // only at the end.
    if (width_line_ == 0) fail(last_line(), "no width line");
    if (height_line_ == 0) fail(last_line(), "no height line");
    if (goal_line_ != 0) {
        // Both sizes are at most 9999, so the product fits an int.
        int cells = puzzle.width * puzzle.height;
        if (static_cast<int>(goal_cells_.size()) != cells)
            fail(goal_line_, "the goal has " + std::to_string(goal_cells_.size()) + " cells; " +
                                 std::to_string(puzzle.width) + " x " +
                                 std::to_string(puzzle.height) + " needs " + std::to_string(cells));
        picture goal{puzzle.width, puzzle.height, {}};
        for (char c : goal_cells_) goal.filled.push_back(c == '1' ? 1 : 0);
        result_.goal = goal;
    }
    // Only the missing section is filled from the goal. One that was given stays, and the check
    // below compares it with the goal.
    if (rows_line_ == 0 || columns_line_ == 0) {
        if (!result_.goal)
            fail(last_line(), rows_line_ == 0 ? "no rows section (and no goal)"
                                              : "no columns section (and no goal)");
        puzzle_data made = clues_of_picture(*result_.goal);
        if (rows_line_ == 0) puzzle.rows = made.rows;
        if (columns_line_ == 0) puzzle.columns = made.columns;
    }
    // Must follow the filling in of missing clues, as it needs both rows and columns.
    if (result_.goal && !picture_fits(*result_.goal, puzzle)) {
        int row = first_differing_row(*result_.goal, puzzle);
        fail(goal_line_, row >= 0
                             ? "the goal contradicts the clues of row " + std::to_string(row + 1)
                             : "the goal contradicts the column clues");
    }
    return result_;
}

// A quoted text, with quotes and backslashes escaped.
std::string quoted(const std::string& words) {
    // take_words undoes this escaping: a"b is written as "a\"b" and read back as a"b.
    std::string text = "\"";
    for (char c : words) {
        if (c == '"' || c == '\\') text += '\\';
        if (c != '\n') text += c;  // a line end cannot stand inside a line
    }
    return text + "\"";
}

std::string clue_line(const std::vector<int>& runs) {
    // The reader takes 0 and an empty line alike, but 0 stays visible in the file.
    if (runs.empty()) return "0";
    std::string text;
    for (std::size_t i = 0; i < runs.size(); ++i)
        text += (i > 0 ? "," : "") + std::to_string(runs[i]);
    return text;
}

}  // namespace

// Uses a new reader for each call, so nothing carries over from one file to the next.
non_puzzle read_non(const std::string& path, const std::string& text) {
    return non_reader(path, text).read();
}

// Width and height are written before the sections because read_non refuses a section that
// precedes them.
std::string write_non(const non_puzzle& puzzle) {
    std::string text;
    auto words = [&text](const char* key, const std::string& value) {
        // An empty field gets no line at all.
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
        // A cell with any value but 0 is written as 1, in the order of filled.
        for (std::uint8_t cell : puzzle.goal->filled) cells += cell != 0 ? '1' : '0';
        text += "\ngoal " + quoted(cells) + "\n";
    }
    return text;
}
