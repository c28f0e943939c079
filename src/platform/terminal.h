// The terminal itself: its modes, its size, signals, and the raw reads and
// writes. One procedure, restore(), hands the terminal back as it was found.
#pragma once
#include <cstddef>

namespace platform::terminal {

struct Size {
    int columns;
    int rows;
};

// Installs the signal handling every run needs; call once at start.
void start();

// Raw mode (when standard input is a terminal) and the alternate screen.
void enter_full_screen();

// Hands the terminal back: normal screen, cursor, colours, scroll region, tty modes.
// Idempotent and async-signal-safe; every way out of the program reaches it.
void restore();

// Ends the run as Ctrl+Break does: restores the terminal, writes "^C" and a line end,
// exit code 255. Async-signal-safe.
[[noreturn]] void break_off();

// Writes all bytes to standard output; gives up quietly when the terminal is gone.
void write_all(const char* bytes, std::size_t length);

// True when output is passed to the screen untouched (raw mode on the output's own tty),
// so that LF moves the cursor down without returning it to column 1.
bool line_feed_keeps_column();

// The terminal's size; 80x25 when it cannot be told.
Size size();

enum class Wait { input, timeout, resized, resumed };

// Waits up to timeout_ms (negative: for ever) for keyboard input or a terminal event.
Wait wait_for_input(int timeout_ms);

// True when keyboard input can be read without waiting.
bool input_pending();

// Reads available keyboard bytes; 0 when the input has ended or failed.
std::size_t read_input(char* buffer, std::size_t capacity);

} // namespace platform::terminal
