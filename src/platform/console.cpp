/*
 * Sends text either to the normal console or into a cell buffer, chosen by the direct flag. The
 * text writers meet in write_bytes(), which splits text into glyph runs and controls; put_glyphs()
 * and put_control() then pick the destination. All state sits in one static Screen. In direct mode
 * nothing is drawn here: the renderer reads the cells and collects changes, moves and bells
 * through the take functions, which forget what they hand over.
 */
#include "platform/console.h"

#include "platform/cell_screen.h"
#include "platform/normal_console.h"
#include "platform/terminal.h"

namespace platform::console {
namespace {

using cell_screen::byte_line_feed;
constexpr unsigned char default_cursor_start = 6;
constexpr unsigned char default_cursor_end = 7;

struct Screen {
    cell_screen::Screen grid; // the cells, the cursor's place and the bells
    TextAttribute current = normal_attribute;
    unsigned char cursor_start = default_cursor_start;
    unsigned char cursor_end = default_cursor_end;
    bool direct = false;
    // Whether the normal console has the cursor hidden: at start it shows, and
    // handing the terminal back shows it again.
    bool normal_cursor_hidden = false;
    int first_scrolling = 0;
    int last_scrolling = 0;
    TextMove moved{false, 0, 0};
    bool cells_changed = true;
};

Screen screen;

void control_direct(unsigned char byte) {
    // Only a scroll alters cells; the other controls touch the cursor or the bell count. The flag
    // is never set to false here, since an earlier change may still be waiting to be taken.
    if (cell_screen::put_control(screen.grid, byte, screen.current)) screen.cells_changed = true;
}

void put_glyphs_direct(std::string_view glyphs) {
    // A scroll inside cell_screen::put_glyphs() is not reported back, but any glyph writes a cell,
    // so non-empty text is test enough.
    if (!glyphs.empty()) screen.cells_changed = true;
    cell_screen::put_glyphs(screen.grid, glyphs, screen.current);
}

// Glyphs go into the cell buffer in direct mode, else to the normal console.
void put_glyphs(std::string_view glyphs) {
    if (screen.direct) put_glyphs_direct(glyphs);
    else normal_console::show_glyphs(glyphs);
}

void put_control(unsigned char byte) {
    if (screen.direct) control_direct(byte);
    else if (byte == byte_line_feed) normal_console::end_line();
    else normal_console::put_control(byte);
}

void write_bytes(std::string_view text, bool controls_as_glyphs) {
    if (controls_as_glyphs) {
        put_glyphs(text);
        return;
    }
    // Runs without console controls go in whole; each control is carried out between them.
    std::size_t start = 0;
    // With "ab", 13, "cd", the loop shows "ab" at i = 2, carries out the 13 and sets start to 3;
    // the call after the loop shows "cd". Neighbouring controls give empty runs, which mark no
    // change in direct mode.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!cell_screen::is_control(byte)) continue;
        put_glyphs(text.substr(start, i - start));
        put_control(byte);
        start = i + 1;
    }
    put_glyphs(text.substr(start));
}

void end_line() {
    if (!screen.direct) normal_console::end_line();
    else if (cell_screen::new_line(screen.grid, screen.current)) screen.cells_changed = true;
}

} // namespace

void set_attribute(TextAttribute attribute) { screen.current = attribute; }

void move_cursor(int column, int row) {
    // A position off the screen is ignored, not clamped. This keeps the cursor in the range that
    // the cell indexing depends on.
    if (column < 1 || column > screen_columns || row < 1 || row > screen_rows) return;
    screen.grid.column = column;
    screen.grid.row = row;
}

void write_text(std::string_view text) { write_bytes(text, false); }

bool is_control(unsigned char byte) { return cell_screen::is_control(byte); }

void write_line(std::string_view text) {
    write_text(text);
    end_line();
}

void write_glyphs(std::string_view text) { write_bytes(text, true); }

void write_glyph_line(std::string_view text) {
    write_glyphs(text);
    end_line();
}

void write_error_line(std::string_view text) { normal_console::write_error_line(text); }

void clear_to_end_of_line() {
    screen.cells_changed = true;
    // The cursor's own cell is included: from column 70, 80 - 70 + 1 = 11 cells are blanked.
    cell_screen::fill(screen.grid, screen.grid.column, screen.grid.row, screen_columns - screen.grid.column + 1,
                      {' ', screen.current});
}

void clear_screen() {
    screen.cells_changed = true;
    cell_screen::clear(screen.grid, screen.current);
    if (!screen.direct) normal_console::clear_and_home();
}

void set_cursor_shape(unsigned char start, unsigned char end) {
    // The shape is stored before the comparison below, because cursor_hidden() reads cursor_start.
    screen.cursor_start = start;
    screen.cursor_end = end;
    // Only a change is sent: a terminal without such sequences (vt100) never gets one from the
    // end screen, whose cursor shows already.
    if (screen.direct || cursor_hidden() == screen.normal_cursor_hidden) return;
    normal_console::show_cursor(!cursor_hidden());
    screen.normal_cursor_hidden = cursor_hidden();
}

// 0x20 as the start has the hidden bit set; the default start 6 does not.
void hide_cursor() { set_cursor_shape(cursor_hidden_start, cursor_hidden_start); }

// Every terminal shows the colour adapter's cursor: there is no monochrome mode to ask for.
void restore_cursor() { set_cursor_shape(default_cursor_start, default_cursor_end); }

void enter_direct_mode() {
    // Flushed first, so that text meant for the normal console goes out before the full screen
    // takes over.
    normal_console::flush();
    screen.direct = true;
    terminal::enter_full_screen();
}

void leave_direct_mode() {
    normal_console::take_over();
    screen.direct = false;
    terminal::restore();
    screen.normal_cursor_hidden = false;
}

bool direct_mode() { return screen.direct; }

void set_scrolling_rows(int first, int last) {
    // A pair such as 5, 3 or 0, 0 fails the test and leaves no scrolling rows, never half a range.
    const bool valid = first >= 1 && first <= last && last <= screen_rows;
    screen.first_scrolling = valid ? first : 0;
    screen.last_scrolling = valid ? last : 0;
}

int first_scrolling_row() { return screen.first_scrolling; }
int last_scrolling_row() { return screen.last_scrolling; }

void note_text_moved(int rows, int columns) {
    // One row up and then one down leaves {true, 0, 0}: still noted, with no net move.
    screen.moved = {true, screen.moved.rows + rows, screen.moved.columns + columns};
}

TextMove take_text_move() {
    const TextMove moved = screen.moved;
    screen.moved = {false, 0, 0};
    return moved;
}

bool take_cell_changes() {
    // Reading clears the flag, so a second caller in the same frame would see no change.
    const bool changed = screen.cells_changed;
    screen.cells_changed = false;
    return changed;
}

Cell cell(int column, int row) { return screen.grid.cells[row - 1][column - 1]; }
// The pointer is into the static screen: it stays valid, but later writes show through it.
const Cell* row_cells(int row) { return screen.grid.cells[row - 1]; }
int cursor_column() { return screen.grid.column; }
int cursor_row() { return screen.grid.row; }
bool cursor_hidden() { return (screen.cursor_start & cursor_hidden_start) != 0; }

int take_bells() {
    const int bells = screen.grid.bells;
    screen.grid.bells = 0;
    return bells;
}

void reset(bool direct) {
    screen = Screen{};
    screen.direct = direct;
    // Screen{} leaves the cells as byte 0 with attribute 0, so they are filled with spaces in the
    // normal attribute here.
    cell_screen::clear(screen.grid, normal_attribute);
}

} // namespace platform::console
