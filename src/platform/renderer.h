// Brings the terminal up to date with the console's cell buffer, writing only
// what changed since the last flush, in one write.
#pragma once
#include <cstddef>

namespace platform::renderer {

// Writes the changes since the last flush; returns the bytes written.
std::size_t flush();

// The next flush clears the terminal and paints every cell (after a resize, a
// resume, or when the full screen starts).
void invalidate();

// Builds the next frame into the output buffer without writing it (tests).
void render();

// Draws for a terminal of this size instead of asking the terminal (tests); 0, 0: ask again.
void assume_size(int columns, int rows);

} // namespace platform::renderer
