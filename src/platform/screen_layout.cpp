/*
 * Maps screen rows and columns to window ones by arithmetic alone; cursor_row() asks window_row()
 * about one row after another.
 */
#include "platform/screen_layout.h"

#include "platform/console.h"

namespace platform::screen_layout {

using console::screen_columns;
using console::screen_rows;

int pinned_rows(int first_scrolling_row, int last_scrolling_row) {
    return first_scrolling_row > 0 ? screen_rows - last_scrolling_row : 0;
}

int window_row(int row, int window_rows, int pinned) {
    if (window_rows >= screen_rows) return row;
    if (row > screen_rows - pinned) {
        // Counted from the bottom: in a window of 10 rows, screen row 25 lands on 10. A window
        // with fewer rows than are pinned hides the upper ones.
        const int at = window_rows - (screen_rows - row);
        return at >= 1 ? at : hidden;
    }
    return row <= window_rows - pinned ? row : hidden;
}

int columns_in_window(int window_columns) { return window_columns < screen_columns ? window_columns : screen_columns; }

int cursor_row(int row, int window_rows, int pinned) {
    // With 10 window rows and 1 pinned, rows 10 to 24 are hidden, so a cursor on 20 steps up to 9.
    for (int at = row; at >= 1; --at)
        if (window_row(at, window_rows, pinned) != hidden) return window_row(at, window_rows, pinned);
    return 1;
}

int cursor_column(int column, int window_columns) {
    const int shown = columns_in_window(window_columns);
    return column <= shown ? column : (shown >= 1 ? shown : 1);
}

} // namespace platform::screen_layout
