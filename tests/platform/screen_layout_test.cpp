#include <gtest/gtest.h>

#include "platform/screen_layout.h"

namespace layout = platform::screen_layout;

// Each case: the screen rows 1..top shown on the same window rows, the last `bottom`
// screen rows on the window's last rows, everything between hidden.
TEST(ScreenLayout, RowsOfWindowsOfEveryHeight) {
    const struct {
        int window_rows;
        int pinned;
        int top;
        int bottom;
    } cases[] = {
        {25, 1, 25, 0}, {40, 1, 25, 0}, // the whole screen, at the top of a taller window
        {24, 1, 23, 1}, {20, 1, 19, 1}, // the key bar on the last row, text rows lost from below
        {2, 1, 1, 1},   {1, 1, 0, 1},   // at last only the key bar
        {20, 0, 20, 0},                 // nothing pinned before the frame is drawn: cut at the bottom
        {20, 3, 17, 3},
    };
    for (const auto& c : cases) {
        for (int row = 1; row <= 25; ++row) {
            int expected = layout::hidden;
            if (row <= c.top) expected = row;
            else if (row > 25 - c.bottom) expected = c.window_rows - (25 - row);
            EXPECT_EQ(layout::window_row(row, c.window_rows, c.pinned), expected)
                << c.window_rows << " rows, " << c.pinned << " pinned, row " << row;
        }
    }
    EXPECT_EQ(layout::pinned_rows(2, 24), 1);
    EXPECT_EQ(layout::pinned_rows(0, 0), 0);
}

// The columns shown are cut at the right, at the window's width or the screen's. The console
// scrolls its window to the cursor: a cursor on a cell the window does not show is kept
// inside it, in the nearest cell shown.
TEST(ScreenLayout, ColumnsAreCutAtTheRightAndTheCursorStaysInsideTheWindow) {
    const struct {
        int column, row, window_columns, window_rows;
        int expected_column, expected_row, expected_columns;
    } cases[] = {
        {80, 25, 64, 20, 64, 20, 64}, // the viewer's hidden cursor: the last cell of the key bar's row
        {80, 25, 80, 25, 80, 25, 80}, {10, 5, 64, 20, 10, 5, 64},
        {1, 22, 64, 20, 1, 19, 64},   // a hidden text row: the last text row shown
        {80, 25, 120, 50, 80, 25, 80}, {5, 3, 1, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layout::columns_in_window(c.window_columns), c.expected_columns) << c.window_columns;
        EXPECT_EQ(layout::cursor_column(c.column, c.window_columns), c.expected_column) << c.column << "," << c.row;
        EXPECT_EQ(layout::cursor_row(c.row, c.window_rows, 1), c.expected_row) << c.column << "," << c.row;
    }
}
