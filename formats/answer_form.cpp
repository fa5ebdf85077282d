#include "formats/answer_form.h"

#include "formats/byte_source.h"
#include "formats/puzzle_forms.h"
#include "model/puzzle_model.h"

std::string write_answer_form(const std::uint8_t* board, int rows, int columns) {
    std::string text;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            text += static_cast<char>('0' + board[row * board_stride + column]);
        text += '\n';
    }
    return with_dos_line_ends(text);
}

bool read_answer_form(std::span<const std::uint8_t> bytes, int rows, int columns,
                      std::uint8_t* board) {
    byte_source file(bytes);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            int character = file.next_text();
            if (character < '0' || character > '2') return false;
            board[row * board_stride + column] = static_cast<std::uint8_t>(character - '0');
        }
        file.next_text();  // the line end, whatever it holds
    }
    return true;
}
