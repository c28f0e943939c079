// What the terminal shows, as far as the renderer knows it, and the edits that change it:
// the front buffer of cells, the cursor, the pen, the scroll region, the output of single
// cells and erased runs, and the repaint. The row diff and the scrolling build on these;
// the frame (renderer.cpp) holds the one front of the terminal. Defined in renderer_front.cpp.
#pragma once

#include "platform/console.h"
#include "platform/posix/capabilities.h"
#include "platform/posix/cursor_moves.h"
#include "platform/posix/pen.h"
#include "platform/screen_layout.h"

namespace platform::posix {

using console::Cell;

// The profile the renderer draws with.
inline const capabilities::Profile& profile() { return capabilities::current(); }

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
inline const Cell* wanted_row(int row) { return console::row_cells(row); }

// Erasing leaves blanks in the pen's background only where the terminal erases in colour.
bool erases_in(int attribute);

// The scroll region the terminal has, in screen rows; set is false when it has none.
struct Region {
    int top = 0;
    int bottom = 0;
    bool set = false;
};

// The terminal's screen as the renderer last left it. Rows are the screen's, cursor
// positions the terminal's.
struct Front {
    static constexpr int unknown = -1;
    // terminal_row()'s answer for a screen row the terminal has no room for.
    static constexpr int off_terminal = screen_layout::hidden;

    Cell cells[console::screen_rows][console::screen_columns];
    bool valid = false;                   // false: the next frame repaints all
    int columns = console::screen_columns; // of the terminal
    int rows = console::screen_rows;
    cursor_moves::Cursor cursor{unknown, unknown, false};
    int pen = pen::unknown;               // the attribute of the terminal's SGR state
    int cursor_visible = unknown;
    // The scrolling rows that the terminal shows, as chosen when repainted; set only
    // where the terminal was given them as its scroll region.
    Region region;
    // Screen rows below the scrolling rows, kept at the bottom of a short terminal.
    int pinned_rows = 0;

    Cell& shown_cell(int column, int row) { return cells[row - 1][column - 1]; }
    Cell shown_cell(int column, int row) const { return cells[row - 1][column - 1]; }
    Cell* shown_row(int row) { return cells[row - 1]; }
    const Cell* shown_row(int row) const { return cells[row - 1]; }
    // The terminal row a screen row is shown on, or off_terminal.
    int terminal_row(int row) const { return screen_layout::window_row(row, rows, pinned_rows); }
    // The cell a terminal that wraps at once cannot write without scrolling.
    bool unwritable_corner(int column, int at) const;
    bool in_region(int row) const { return region.set && row >= region.top && row <= region.bottom; }
    // What the terminal fills cells with when it erases, scrolls or shifts them in.
    Cell erased_cell() const;

    void set_pen(int attribute);
    // The pen for an edit that brings in blanks (scroll, insert, delete).
    void set_pen_for_blanks(int attribute);

    // Moves the terminal's cursor (terminal coordinates) with the shortest sequence that gets there.
    void move_to(int column, int row);
    // The bytes move_to() would send.
    int move_cost(int column, int row) const;

    // Writes one cell at a screen position.
    void put_cell(int column, int row, Cell c);
    // Writes count wanted cells of one attribute from column on, none of them blank nor the
    // cell a terminal that wraps at once cannot write: what put_cell() does for each in turn.
    void put_cells(int column, int row, int count);
    // Blanks count cells from column on with the pen's colours; the cursor stays.
    void erase_cells(int column, int row, int count);

    // Clears a terminal of this size, or marks every cell unknown where it cannot clear,
    // and sets its scroll region for the console's scrolling rows.
    void repaint(int terminal_columns, int terminal_rows);
    // Moves the cursor to the console's and shows or hides it.
    void show_cursor();
};

} // namespace platform::posix
