#include <gtest/gtest.h>

#include <vector>

#include "platform/screen_layout.h"

namespace layout = platform::screen_layout;

// Each case: the screen rows the window shows, top to bottom, as runs first..last; every
// other screen row is hidden.
TEST(ScreenLayout, RowsOfWindowsOfEveryHeight) {
    struct Run {
        int first, last;
    };
    const struct {
        int window_rows;
        int pinned;
        std::vector<Run> shown;
    } cases[] = {
        {25, 1, {{1, 25}}}, {40, 1, {{1, 25}}},           // the whole screen, at the top of a taller window
        {24, 1, {{1, 23}, {25, 25}}}, {20, 1, {{1, 19}, {25, 25}}}, // the key bar on the last row
        {2, 1, {{1, 1}, {25, 25}}},   {1, 1, {{25, 25}}},   // at last only the key bar
        {20, 0, {{1, 20}}},                                 // nothing pinned before the frame is drawn
        {20, 3, {{1, 17}, {23, 25}}},
    };
    for (const auto& c : cases) {
        int expected[26] = {};
        int window_row = 0;
        for (const Run& run : c.shown)
            for (int row = run.first; row <= run.last; ++row) expected[row] = ++window_row;
        for (int row = 1; row <= 25; ++row) {
            const int want = expected[row] > 0 ? expected[row] : layout::hidden;
            EXPECT_EQ(layout::window_row(row, c.window_rows, c.pinned), want)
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
