/*
 * These tests drive the platform console through its public calls and read the result back from
 * its cell buffer, cursor position and cursor shape. The console is state shared by the whole
 * program, so a test first calls reset(true) and then sets up the cursor and attribute it needs.
 * Columns and rows count from 1, and the expectations assume a screen of 80 by 25.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

namespace console = platform::console;

namespace {

// The bytes of a row, as written.
std::string row_bytes(int row) {
    std::string bytes;
    for (int column = 1; column <= console::screen_columns; ++column) bytes += static_cast<char>(console::cell(column, row).byte);
    return bytes;
}

// The check compares only as many bytes as row_start holds, so the trailing space in the expected
// texts matters: "ab " also proves that nothing was stored in the cell after b.
struct WriteCase {
    const char* name;
    int column, row;     // where the cursor starts
    std::string text;
    int end_column, end_row;
    int check_row;
    std::string row_start; // what the checked row begins with
};

} // namespace

TEST(Console, WriteTextActsOnTheCellBuffer) {
    // In the wrap case, x and y fill columns 79 and 80 of row 3, z lands in column 1 of row 4, and
    // the cursor ends at column 2.
    const WriteCase cases[] = {
        {"plain text advances", 1, 1, "abc", 4, 1, 1, "abc "},
        {"bell writes nothing", 1, 1, "a\ab", 3, 1, 1, "ab "},
        {"backspace moves left, erases nothing", 1, 1, "ab\bc", 3, 1, 1, "ac "},
        {"backspace stops in column 1", 1, 1, "\b\bx", 2, 1, 1, "x "},
        {"line feed moves down only", 3, 1, "a\nb", 5, 2, 2, "   b "},
        {"carriage return goes to column 1", 1, 1, "abc\rX", 2, 1, 1, "Xbc "},
        {"tab and Ctrl+Z are stored", 1, 1, "\t\x1a", 3, 1, 1, "\t\x1a "},
        {"wrap past column 80", 79, 3, "xyz", 2, 4, 4, "z "},
    };
    for (const WriteCase& c : cases) {
        // Without a reset for each case, text left by an earlier one would show up where blanks
        // are expected.
        console::reset(true);
        console::move_cursor(c.column, c.row);
        console::write_text(c.text);
        EXPECT_EQ(console::cursor_column(), c.end_column) << c.name;
        EXPECT_EQ(console::cursor_row(), c.end_row) << c.name;
        EXPECT_EQ(row_bytes(c.check_row).substr(0, c.row_start.size()), c.row_start) << c.name;
    }
}

TEST(Console, CellsTakeTheCurrentAttribute) {
    console::reset(true);
    console::set_attribute(0x1B);
    console::write_text("a");
    console::set_attribute(0x3E);
    console::write_text("b");
    EXPECT_EQ(console::cell(1, 1), (console::Cell{'a', 0x1B}));
    EXPECT_EQ(console::cell(2, 1), (console::Cell{'b', 0x3E}));
    // A cell not written since the reset keeps the blank and attribute 0x07; set_attribute alone
    // recolors nothing.
    EXPECT_EQ(console::cell(3, 1), (console::Cell{' ', 0x07}));
}

TEST(Console, MovingDownFromTheLastRowScrollsWithABlankRowInTheCurrentAttribute) {
    console::reset(true);
    console::move_cursor(1, 1);
    console::write_text("top");
    console::move_cursor(1, 25);
    console::write_text("bottom");
    console::set_attribute(0x1F);
    console::write_text("\n");
    EXPECT_EQ(console::cursor_row(), 25);
    EXPECT_EQ(row_bytes(24).substr(0, 7), "bottom ");
    EXPECT_EQ(console::cell(1, 25), (console::Cell{' ', 0x1F}));
    EXPECT_EQ(console::cell(80, 25), (console::Cell{' ', 0x1F}));
    EXPECT_EQ(row_bytes(1).substr(0, 3), "   "); // "top" scrolled away

    console::move_cursor(80, 25);
    console::write_text("!"); // the last cell: wraps and scrolls again
    EXPECT_EQ(console::cursor_column(), 1);
    EXPECT_EQ(console::cursor_row(), 25);
    // The mark was written in row 25, and the scroll caused by the wrap moved it up to row 24.
    EXPECT_EQ(console::cell(80, 24).byte, '!');
}

TEST(Console, MovesOutsideTheScreenAreIgnored) {
    console::reset(true);
    console::move_cursor(10, 5);
    // One step past each edge, then both coordinates negative. Naming std::pair in the first
    // element lets the compiler deduce the list's type.
    for (auto [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-5, -5}}) {
        console::move_cursor(column, row);
        EXPECT_EQ(console::cursor_column(), 10);
        EXPECT_EQ(console::cursor_row(), 5);
    }
    console::move_cursor(80, 25);
    EXPECT_EQ(console::cursor_column(), 80);
}

TEST(Console, ClearsUseTheCurrentAttribute) {
    console::reset(true);
    console::write_text(std::string(80, 'x'));
    console::set_attribute(0x30);
    // Eighty characters fill row 1 and wrap the cursor to row 2, so it has to be moved back before
    // clearing.
    console::move_cursor(40, 1);
    console::clear_to_end_of_line();
    EXPECT_EQ(console::cell(39, 1).byte, 'x');
    EXPECT_EQ(console::cell(40, 1), (console::Cell{' ', 0x30}));
    EXPECT_EQ(console::cell(80, 1), (console::Cell{' ', 0x30}));
    EXPECT_EQ(console::cursor_column(), 40);
    console::set_attribute(0x1F);
    console::clear_screen();
    EXPECT_EQ(console::cell(1, 1), (console::Cell{' ', 0x1F}));
    EXPECT_EQ(console::cell(80, 25), (console::Cell{' ', 0x1F}));
    EXPECT_EQ(console::cursor_column(), 1);
    EXPECT_EQ(console::cursor_row(), 1);
}

// As on the PC, bit 5 of the start scan line hides the cursor, whatever the end line.
TEST(Console, CursorShape) {
    console::reset(true);
    EXPECT_FALSE(console::cursor_hidden());
    console::hide_cursor();
    EXPECT_TRUE(console::cursor_hidden());
    console::restore_cursor();
    EXPECT_FALSE(console::cursor_hidden());
    const struct {
        unsigned char start, end;
        bool hidden;
    } shapes[] = {
        {0x20, 0x20, true}, {0x20, 0x07, true}, {0x26, 0x07, true}, {0x3F, 0x00, true},
        {0x06, 0x07, false}, {0x00, 0x0F, false}, {0x1F, 0x20, false}, {0x0D, 0x0E, false},
    };
    for (const auto& shape : shapes) {
        console::set_cursor_shape(shape.start, shape.end);
        // The casts print the scan lines as numbers; an unsigned char would be streamed as a
        // character.
        EXPECT_EQ(console::cursor_hidden(), shape.hidden) << int(shape.start) << "," << int(shape.end);
    }
}
