// An 80x25 screen of cells with a cursor, written as the PC's console writes: glyphs from
// the cursor on, past column 80 the next row, below the last row a scroll; the console's
// controls. The console's cell buffer is one, and so is the page's normal screen.
#pragma once
#include <string_view>

#include "platform/console.h"

namespace platform::cell_screen {

constexpr unsigned char byte_line_feed = 10;
constexpr unsigned char byte_carriage_return = 13;

struct Screen {
    console::Cell cells[console::screen_rows][console::screen_columns];
    int column = 1;
    int row = 1;
    int bells = 0;
};

// The glyphs into the cells from the cursor on, in the attribute; a scroll brings in a
// blank row in it.
void put_glyphs(Screen& screen, std::string_view glyphs, TextAttribute attribute);

// 7 rings the bell, 8 steps one column back without erasing, 10 moves one row down
// (scrolling up from the last row, a blank row in the attribute), 13 goes to column 1.
// True when cells changed: a scroll.
bool put_control(Screen& screen, unsigned char byte, TextAttribute attribute);

// Column 1 of the next row, as 13 and then 10 do. True when cells changed: a scroll.
bool new_line(Screen& screen, TextAttribute attribute);

// True for the bytes put_control() carries out.
bool is_control(unsigned char byte);

// count cells from the cursor's cell on, in reading order, as value; the cursor stays.
void fill(Screen& screen, int column, int row, int count, console::Cell value);

// Every cell blank in the attribute, the cursor at (1, 1).
void clear(Screen& screen, TextAttribute attribute);

} // namespace platform::cell_screen
