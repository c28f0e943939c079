// What the POSIX renderer and keyboard need of the terminal beyond the shared interface.
#pragma once
#include <cstddef>

namespace platform::terminal {

// True when output is passed to the screen untouched (raw mode on the output's own tty),
// so that LF moves the cursor down without returning it to column 1.
bool line_feed_keeps_column();

enum class Wait { input, timeout, resized, resumed };

// Waits up to timeout_ms (negative: for ever) for keyboard input or a terminal event.
Wait wait_for_input(int timeout_ms);

// True when keyboard input can be read without waiting.
bool input_pending();

// Reads available keyboard bytes; 0 when the input has ended or failed.
std::size_t read_input(char* buffer, std::size_t capacity);

} // namespace platform::terminal
