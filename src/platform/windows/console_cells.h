// The cell buffer as the Windows console holds a screen: per cell a UTF-16 glyph and
// an attribute word, the layout of CHAR_INFO. Free of Windows types, so that it
// builds and is tested everywhere.
#pragma once

#include "platform/console.h"

namespace platform::windows::console_cells {

struct ConsoleCell {
    char16_t glyph;            // the code page 437 glyph of the cell's byte
    unsigned short attributes; // the PC attribute byte: the console's colours have its layout
};

ConsoleCell console_cell(console::Cell cell);

// Row (from 1) of the cell buffer.
void copy_row(int row, ConsoleCell (&out)[console::screen_columns]);

} // namespace platform::windows::console_cells
