/*
 * Keeps a grid of cells and a cursor that the writing functions advance together. Glyphs and
 * controls share line_feed(), which either moves the cursor down or, on the last row, shifts the
 * cells up. Between calls the cursor stays within columns 1 to 80 and rows 1 to 25, and the cell
 * indexing relies on that without checking.
 */
#include "platform/cell_screen.h"

namespace platform::cell_screen {
namespace {

using console::Cell;
using console::screen_columns;
using console::screen_rows;

constexpr unsigned char byte_bell = 7;
constexpr unsigned char byte_backspace = 8;

// True when the cells moved: a scroll.
bool line_feed(Screen& screen, TextAttribute attribute) {
    if (screen.row < screen_rows) {
        ++screen.row;
        return false;
    }
    // Rows are copied from the top down, so each is read before it is overwritten. The cursor
    // stays on row 25.
    for (int row = 0; row + 1 < screen_rows; ++row)
        for (int column = 0; column < screen_columns; ++column) screen.cells[row][column] = screen.cells[row + 1][column];
    fill(screen, 1, screen_rows, screen_columns, {' ', attribute});
    return true;
}

} // namespace

// A row's worth at a time.
void put_glyphs(Screen& screen, std::string_view glyphs, TextAttribute attribute) {
    std::size_t at = 0;
    while (at < glyphs.size()) {
        // Five glyphs from column 79: room is 80 - 79 + 1 = 2, so two are written, the column
        // becomes 81 and wraps to 1, and the other three end with the cursor at column 4. A glyph
        // in column 80 wraps at once, so one written at (80, 25) scrolls.
        const std::size_t room = static_cast<std::size_t>(screen_columns - screen.column + 1);
        const std::size_t count = glyphs.size() - at < room ? glyphs.size() - at : room;
        Cell* cell = &screen.cells[screen.row - 1][screen.column - 1];
        for (std::size_t i = 0; i < count; ++i) cell[i] = {static_cast<unsigned char>(glyphs[at + i]), attribute};
        at += count;
        screen.column += static_cast<int>(count);
        if (screen.column > screen_columns) {
            screen.column = 1;
            line_feed(screen, attribute);
        }
    }
}

bool put_control(Screen& screen, unsigned char byte, TextAttribute attribute) {
    switch (byte) {
    case byte_bell: ++screen.bells; return false;
    case byte_backspace: if (screen.column > 1) --screen.column; return false;
    case byte_line_feed: return line_feed(screen, attribute);
    case byte_carriage_return: screen.column = 1; return false;
    default: return false;
    }
}

bool new_line(Screen& screen, TextAttribute attribute) {
    screen.column = 1;
    return line_feed(screen, attribute);
}

bool is_control(unsigned char byte) {
    return byte == byte_bell || byte == byte_backspace || byte == byte_line_feed || byte == byte_carriage_return;
}

void fill(Screen& screen, int column, int row, int count, Cell value) {
    Cell* first = &screen.cells[row - 1][column - 1];
    for (int i = 0; i < count; ++i) first[i] = value;
}

void clear(Screen& screen, TextAttribute attribute) {
    // The bell count is left alone, so a clear loses no bell that is still to be taken.
    fill(screen, 1, 1, screen_rows * screen_columns, {' ', attribute});
    screen.column = 1;
    screen.row = 1;
}

} // namespace platform::cell_screen
