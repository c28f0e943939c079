// The normal console of the page: the stream of UTF-8 glyphs and line ends that
// the program writes before and after its full screen, laid out on an 80x25 screen
// in light grey on black as a PC's console shows it. Pure, so that it is tested
// everywhere.
#pragma once
#include <cstddef>

#include "platform/console.h"

namespace platform::stream_screen {

// Takes the next bytes of the stream: glyphs as UTF-8, "\n" as a new line, CR, BS, BEL,
// and the normal console's sequences (clear, cursor home, cursor shown or hidden). A
// character or sequence split between two calls is completed by the second.
void write(const char* bytes, std::size_t length);

console::Cell cell(int column, int row);
int cursor_column();
int cursor_row();
bool cursor_hidden();
// Bells rung since the last call.
int take_bells();

// A blank screen, the cursor at (1, 1).
void reset();

} // namespace platform::stream_screen
