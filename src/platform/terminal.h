// The terminal or console the program runs in: its modes, its size and its signals.
// restore() hands it back as it was found; the normal end, every report, Ctrl+C and
// every signal handled reach it.
#pragma once

namespace platform::terminal {

struct Size {
    int columns;
    int rows;
};

// Installs the handling of Ctrl+C and of the signals that end the program; call once at start.
void install_signal_handlers();

enum class Readiness {
    ready,
    no_terminal,           // no terminal to show the screen on (no controlling terminal)
    no_cursor_addressing,  // the terminal cannot put the cursor anywhere (TERM=dumb and the like)
};

// Finds the terminal for the full screen (the controlling terminal when standard input
// or output is redirected) and learns what it can do. Writes nothing to it.
Readiness prepare_full_screen();

// Raw keyboard input and the full screen (the terminal's alternate screen).
void enter_full_screen();

// Hands the terminal back: normal screen, cursor, colours, scroll region, modes.
// Idempotent and async-signal-safe.
void restore();

// The exit code of a run broken off with Ctrl+Break (Ctrl+C).
constexpr int exit_code_break = 255;

// Ends the run as Ctrl+Break does: restores the terminal, writes "^C" and a line end,
// exit code 255. Async-signal-safe; platform/process.cpp has it for every backend.
[[noreturn]] void break_off();

// The terminal's size; 80x25 when it cannot be told.
Size size();

} // namespace platform::terminal
