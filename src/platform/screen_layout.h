// Where the 80x25 screen goes in a terminal or console window of any size: the rows
// below the scrolling rows (the key bar) stay on the window's last rows, the scrolling
// rows lose their last ones first, and the columns past the window's width are cut off.
// In a larger window the screen sits at the top left. The POSIX renderer and the
// Windows console lay the screen out by it alike.
#pragma once

namespace platform::screen_layout {

// The window row of a screen row that the window does not show.
constexpr int hidden = 0;

// The screen rows below the scrolling rows, kept at the bottom of a short window; 0
// when no rows scroll.
int pinned_rows(int first_scrolling_row, int last_scrolling_row);

// The window row (from 1) that shows screen row `row`, or hidden.
int window_row(int row, int window_rows, int pinned);

// How many of the screen's columns a window this wide has room for, from the left.
int columns_in_window(int window_columns);

// A cursor must stay inside the window, or the console scrolls the window to it: the
// window row for a cursor on screen row `row`, the nearest shown row at or above it.
int cursor_row(int row, int window_rows, int pinned);

// The window column for a cursor in screen column `column`.
int cursor_column(int column, int window_columns);

} // namespace platform::screen_layout
