// The normal console of the page: the glyphs, controls and line ends the program writes
// before and after its full screen, laid out on an 80x25 screen in light grey on black
// as a PC's console shows them. Pure, so that it is tested everywhere.
#pragma once
#include <string_view>

#include "platform/console.h"

namespace platform::web::normal_screen {

// The bytes as glyphs from the cursor on; past column 80 the next line.
void put_glyphs(std::string_view bytes);

// 7 rings the bell, 8 steps one column back without erasing, 13 goes to column 1.
void put_control(unsigned char byte);

// The next line's start; the bottom line scrolls the screen up.
void new_line();

void clear_and_home();

console::Cell cell(int column, int row);
int cursor_column();
int cursor_row();
// Bells rung since the last call.
int take_bells();

// A blank screen, the cursor at (1, 1).
void reset();

} // namespace platform::web::normal_screen
