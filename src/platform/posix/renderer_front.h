// What the terminal shows, as far as the renderer knows it, and the ways to change it:
// the front buffer of cells, the cursor, the pen, the scroll region, and the output of
// single cells and erased runs. The row diff and the scrolling build on these.
// Namespace posix::front; there is no renderer_front.cpp: these are defined in
// renderer.cpp, beside the frame that uses them.
#pragma once

#include "platform/console.h"
#include "platform/posix/capabilities.h"
#include "platform/posix/cursor_moves.h"
#include "platform/screen_layout.h"

namespace platform::posix::front {

using console::Cell;

// terminal_row()'s answer for a screen row the terminal has no room for.
constexpr int off_terminal = screen_layout::hidden;

const capabilities::Profile& profile();

// Byte 0 shows as a blank, just as a space does.
inline Cell as_shown(Cell c) {
    if (c.byte == 0) c.byte = ' ';
    return c;
}
inline bool is_blank(Cell c) { return c.byte == ' ' || c.byte == 0; }

// Whether the first count cells shown are the wanted ones as shown. Where no byte of the
// wanted cells is 0 that is a plain comparison of memory.
bool shows_cells(const Cell* shown, const Cell* wanted_cells, int count);

// The cell the console's buffer holds, as the terminal is to show it.
Cell wanted(int column, int row);
// A screen row of the console's buffer as it holds it (byte 0 not yet a blank).
const Cell* wanted_row(int row);
// The cell the terminal shows, by screen position.
Cell& shown_cell(int column, int row);
// A screen row of the front buffer, screen_columns cells.
Cell* shown_row(int row);
// The terminal's size, and the screen's columns it shows.
int terminal_columns();
int terminal_rows();
int visible_columns();
// The terminal row a screen row is shown on, or off_terminal.
int terminal_row(int row);

// The scroll region the terminal has, in screen rows; set is false when it has none.
struct Region {
    int top;
    int bottom;
    bool set;
};
Region region();
bool in_region(int row);

// Erasing leaves blanks in the pen's background only where the terminal erases in colour.
bool erases_in(int attribute);
// What the terminal fills cells with when it erases, scrolls or shifts them in.
Cell erased_cell();

int pen();
void set_pen(int attribute);
// The pen for an edit that brings in blanks (scroll, insert, delete).
void set_pen_for_blanks(int attribute);

const cursor_moves::Cursor& cursor();
// Moves the terminal's cursor (terminal coordinates) with the shortest sequence that gets there.
void move_to(int column, int row);
// The bytes move_to() would send.
int move_cost(int column, int row);

// Writes one cell at a screen position.
void put_cell(int column, int row, Cell c);
// Blanks count cells from column on with the pen's colours; the cursor stays.
void erase_cells(int column, int row, int count);

} // namespace platform::posix::front
