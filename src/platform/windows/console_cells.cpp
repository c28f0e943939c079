#include "platform/windows/console_cells.h"

#include "platform/cp437.h"

namespace platform::windows::console_cells {

// Every glyph of code page 437 lies in the BMP: one UTF-16 unit each. Bit 7 of the
// attribute is the console's bright background, as on a PC with blinking switched off.
ConsoleCell console_cell(console::Cell cell) {
    return {static_cast<char16_t>(cp437::code_point(cell.byte)), cell.attribute};
}

void copy_row(int row, ConsoleCell (&out)[console::screen_columns]) {
    for (int column = 1; column <= console::screen_columns; ++column)
        out[column - 1] = console_cell(console::cell(column, row));
}

} // namespace platform::windows::console_cells
