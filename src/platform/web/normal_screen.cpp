/*
 * Keeps a single grid, with its cursor and bell count, and passes each write on to cell_screen in
 * one fixed attribute.
 */
#include "platform/web/normal_screen.h"

#include "platform/cell_screen.h"

namespace platform::web::normal_screen {
namespace {

constexpr TextAttribute attribute = console::normal_attribute;

struct Screen {
    cell_screen::Screen grid;
};

Screen blank_screen() {
    Screen blank;
    cell_screen::clear(blank.grid, attribute);
    return blank;
}

Screen screen = blank_screen();

} // namespace

void put_glyphs(std::string_view bytes) { cell_screen::put_glyphs(screen.grid, bytes, attribute); }

void put_control(unsigned char byte) {
    // A line feed is dropped here; lines are ended through new_line.
    if (byte != cell_screen::byte_line_feed) cell_screen::put_control(screen.grid, byte, attribute);
}

void new_line() { cell_screen::new_line(screen.grid, attribute); }

void clear_and_home() { cell_screen::clear(screen.grid, attribute); }

// Column and row count from 1 and must lie on the screen: (1, 1) reads cells[0][0].
console::Cell cell(int column, int row) { return screen.grid.cells[row - 1][column - 1]; }
int cursor_column() { return screen.grid.column; }
int cursor_row() { return screen.grid.row; }

int take_bells() {
    // Zeroed on reading, so that a bell is reported once.
    const int bells = screen.grid.bells;
    screen.grid.bells = 0;
    return bells;
}

void reset() { screen = blank_screen(); }

} // namespace platform::web::normal_screen
