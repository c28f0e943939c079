// Brings the terminal, console window or page up to date with the console's cell buffer,
// showing only what changed since the last flush, at once.
#pragma once
#include <cstddef>

namespace platform::renderer {

// Shows the changes since the last flush; returns how much went out: bytes on a
// terminal, cells on the Windows console and the page.
std::size_t flush();

// The next flush clears the terminal and paints every cell (after a resize, a
// resume, or when the full screen starts).
void invalidate();

// Prepares the next frame as flush() would, without showing it (tests): on a terminal
// its bytes wait in the output buffer.
void render();

// Draws for a terminal of this size instead of asking the terminal (tests); 0, 0: ask again.
void assume_size(int columns, int rows);

} // namespace platform::renderer
