// The normal console: the console as the program finds it, before and after the full
// screen, where the reports, the information text and the end screen go. The shared
// console hands the backend what a PC's console gets; each backend shows it in its own
// terms (a terminal's bytes, the console API, the page's cells).
#pragma once
#include <string_view>

namespace platform::normal_console {

// The bytes shown as their code page 437 glyphs, from the cursor on.
void show_glyphs(std::string_view bytes);

// One of the console's controls: 7 rings the bell, 8 steps one column back, 13 goes to
// column 1. A line feed is end_line().
void put_control(unsigned char byte);

// The cursor to the start of the next line; the bottom line scrolls.
void end_line();

// Blanks the screen and puts the cursor at its top left; output that is a file or a
// pipe gets nothing.
void clear_and_home();

// Shows or hides the cursor; output that is a file or a pipe gets nothing.
void show_cursor(bool shown);

// The bytes as glyphs and a line end on the error stream, at once, after what was
// collected for the output.
void write_error_line(std::string_view bytes);

// Writes what was collected, at once.
void flush();

// Drops what the full screen had not yet written, as the normal console comes back.
void take_over();

// "^C" and a line end, at once, past anything collected: the end of a break. Safe in a
// signal handler.
void write_break_line();

// True when text for the output could not be written (a full disk, a closed output).
bool output_failed();

} // namespace platform::normal_console
