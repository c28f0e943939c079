#include "platform/web/normal_screen.h"

namespace platform::web::normal_screen {
namespace {

using console::Cell;
using console::screen_columns;
using console::screen_rows;

constexpr Cell blank{' ', console::normal_attribute};
constexpr unsigned char byte_bell = 7;
constexpr unsigned char byte_backspace = 8;
constexpr unsigned char byte_carriage_return = 13;

struct Screen {
    Cell cells[screen_rows][screen_columns];
    int column = 1;
    int row = 1;
    bool cursor_hidden = false;
    int bells = 0;
};

constexpr Screen blank_screen() {
    Screen blank_one{};
    for (auto& row : blank_one.cells)
        for (Cell& cell : row) cell = blank;
    return blank_one;
}

Screen screen = blank_screen();

void line_feed() {
    if (screen.row < screen_rows) {
        ++screen.row;
        return;
    }
    for (int row = 0; row + 1 < screen_rows; ++row)
        for (int column = 0; column < screen_columns; ++column) screen.cells[row][column] = screen.cells[row + 1][column];
    for (Cell& cell : screen.cells[screen_rows - 1]) cell = blank;
}

void put_glyph(unsigned char byte) {
    screen.cells[screen.row - 1][screen.column - 1] = {byte, console::normal_attribute};
    if (++screen.column > screen_columns) {
        screen.column = 1;
        line_feed();
    }
}

} // namespace

void put_glyphs(std::string_view bytes) {
    for (char c : bytes) put_glyph(static_cast<unsigned char>(c));
}

void put_control(unsigned char byte) {
    switch (byte) {
    case byte_bell: ++screen.bells; return;
    case byte_backspace: if (screen.column > 1) --screen.column; return;
    case byte_carriage_return: screen.column = 1; return;
    default: return;
    }
}

void new_line() {
    screen.column = 1;
    line_feed();
}

void clear_and_home() {
    const bool hidden = screen.cursor_hidden;
    const int bells = screen.bells;
    screen = blank_screen();
    screen.cursor_hidden = hidden;
    screen.bells = bells;
}

void show_cursor(bool shown) { screen.cursor_hidden = !shown; }

Cell cell(int column, int row) { return screen.cells[row - 1][column - 1]; }
int cursor_column() { return screen.column; }
int cursor_row() { return screen.row; }
bool cursor_hidden() { return screen.cursor_hidden; }

int take_bells() {
    const int bells = screen.bells;
    screen.bells = 0;
    return bells;
}

void reset() { screen = blank_screen(); }

} // namespace platform::web::normal_screen
