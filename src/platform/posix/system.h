// The backend's own part of the terminal interface: what the POSIX renderer, keyboard and
// process need of the terminal beyond the shared one. Defined in terminal.cpp.
#pragma once
#include <cstddef>

namespace platform::terminal {

// Writes all bytes to the screen's output (the frames, the normal console on standard
// output); gives up quietly when it is gone.
void write_all(const char* bytes, std::size_t length);

// True when standard output is a terminal: the normal console's clear and cursor
// sequences go only there, never into a file or a pipe.
bool output_is_terminal();

// Writes all bytes to the error stream.
void write_error(const char* bytes, std::size_t length);

// True when output is passed to the screen untouched (the terminal in raw mode),
// so that LF moves the cursor down without returning it to column 1.
bool line_feed_keeps_column();

enum class Wait { input, timeout, resized, resumed };

// Waits up to timeout_ms (negative: for ever) for keyboard input or a terminal event.
// Hands the terminal back and stops when asked to (SIGTSTP); takes it again when continued.
Wait wait_for_input(int timeout_ms);

// True when keyboard input can be read without waiting.
bool input_pending();

// Reads available keyboard bytes; 0 when the input has ended or failed.
std::size_t read_input(char* buffer, std::size_t capacity);

// True when Ctrl is held on a Linux console, whose cursor keys send the same bytes with
// Ctrl as without; false everywhere else.
bool control_held();

// True when a write to standard output failed for a reason other than its terminal going away.
bool output_failed();

} // namespace platform::terminal
