// The PC text console: an 80x25 screen of cells (one CP437 byte and one
// attribute each), a cursor and the current attribute.
//
// Until the viewer starts, the console is the normal one: text goes on to the backend's
// normal console (platform/normal_console.h) as glyphs, controls and line ends. In direct
// mode the operations act on the cell buffer, and the renderer brings the screen up to date.
#pragma once
#include <string_view>

#include "platform/bytes.h"

namespace platform {

// A cell's colours in the PC text-mode layout: bits 0-3 foreground, 4-6 background, 7 blink.
using TextAttribute = unsigned char;

} // namespace platform

namespace platform::console {

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;
constexpr TextAttribute normal_attribute = 0x07; // the terminal's own colours
constexpr unsigned char cursor_hidden_start = 0x20;

struct Cell {
    unsigned char byte;
    TextAttribute attribute;

    bool operator==(const Cell&) const = default;
};

void set_attribute(TextAttribute attribute);
void move_cursor(int column, int row);
void write_text(std::string_view text);
// Whether write_text carries the byte out (7, 8, 10, 13) instead of showing its glyph.
bool is_control(unsigned char byte);
void write_line(std::string_view text);
// Like write_text and write_line, but every byte shows as its glyph, bytes 7, 8, 10 and 13
// too: for text from outside (a file's lines, a file name), which must never ring, move
// the cursor back or down, or scroll the screen.
void write_glyphs(std::string_view text);
void write_glyph_line(std::string_view text);
// The bytes as glyphs and a line end on the error stream, at once; the normal console only.
void write_error_line(std::string_view text);
void clear_to_end_of_line();
void clear_screen();
void set_cursor_shape(unsigned char start, unsigned char end);
void hide_cursor();
void restore_cursor();

// Switches to the full screen: the terminal's alternate screen, in raw mode.
void enter_direct_mode();
// Hands the terminal back and continues on the normal console.
void leave_direct_mode();
bool direct_mode();

// The rows that move together when the program scrolls (its text rows): the renderer
// may shift them with the terminal's own scrolling. Rows below them stay at the
// bottom of a terminal too short for the screen. 0, 0: none.
void set_scrolling_rows(int first, int last);
int first_scrolling_row();
int last_scrolling_row();

// The viewer's word that the text in the scrolling rows moved since the last frame: by
// whole rows (positive: up, as after Down) and whole columns (positive: left, as when the
// first shown column grows). The renderer tries that move before it searches for one;
// notes add up until it takes them.
void note_text_moved(int rows, int columns);

struct TextMove {
    bool noted; // false: nothing is known, the renderer finds moves itself
    int rows;
    int columns;
};

// The moves noted since the last call; forgets them.
TextMove take_text_move();

// Whether a cell has been written since the last call (a write of the same cell counts);
// forgets it. A frame with nothing written and no move noted has nothing to look for.
bool take_cell_changes();

// What the screen holds, for the renderer and for tests.
Cell cell(int column, int row);
// The screen_columns cells of one row.
const Cell* row_cells(int row);
int cursor_column();
int cursor_row();
bool cursor_hidden();
// Bells rung since the last call.
int take_bells();

// Back to the state at start: blank screen, cursor at (1, 1), the normal console;
// with direct set, the cell buffer without taking the terminal (tests).
void reset(bool direct = false);

} // namespace platform::console
