#include "platform/console.h"

#include "platform/normal_console.h"
#include "platform/terminal.h"

namespace platform::console {
namespace {

constexpr unsigned char byte_bell = 7;
constexpr unsigned char byte_backspace = 8;
constexpr unsigned char byte_line_feed = 10;
constexpr unsigned char byte_carriage_return = 13;
constexpr unsigned char default_cursor_start = 6;
constexpr unsigned char default_cursor_end = 7;
constexpr Cell blank_normal{' ', normal_attribute};

struct Screen {
    Cell cells[screen_rows][screen_columns];
    int column = 1;
    int row = 1;
    TextAttribute current = normal_attribute;
    unsigned char cursor_start = default_cursor_start;
    unsigned char cursor_end = default_cursor_end;
    bool direct = false;
    // Whether the normal console has the cursor hidden: at start it shows, and
    // handing the terminal back shows it again.
    bool normal_cursor_hidden = false;
    int bells = 0;
    int first_scrolling = 0;
    int last_scrolling = 0;
    TextMove moved{false, 0, 0};
    bool cells_changed = true;
};

Screen screen;

void fill(Cell* first, int count, Cell value) {
    screen.cells_changed = true;
    for (int i = 0; i < count; ++i) first[i] = value;
}

void scroll_up() {
    for (int row = 0; row + 1 < screen_rows; ++row)
        for (int column = 0; column < screen_columns; ++column)
            screen.cells[row][column] = screen.cells[row + 1][column];
    fill(screen.cells[screen_rows - 1], screen_columns, {' ', screen.current});
}

void line_feed() {
    if (screen.row < screen_rows) ++screen.row;
    else scroll_up();
}

void control_direct(unsigned char byte) {
    switch (byte) {
    case byte_bell: ++screen.bells; return;
    case byte_backspace: if (screen.column > 1) --screen.column; return;
    case byte_line_feed: line_feed(); return;
    case byte_carriage_return: screen.column = 1; return;
    default: return;
    }
}

bool is_console_control(unsigned char byte) {
    return byte == byte_bell || byte == byte_backspace || byte == byte_line_feed || byte == byte_carriage_return;
}

// Glyphs into the buffer from the cursor on, a row's worth at a time; past column 80 the
// next row, past the bottom row a scroll.
void put_glyphs_direct(std::string_view glyphs) {
    if (!glyphs.empty()) screen.cells_changed = true;
    std::size_t at = 0;
    while (at < glyphs.size()) {
        const std::size_t room = static_cast<std::size_t>(screen_columns - screen.column + 1);
        const std::size_t count = glyphs.size() - at < room ? glyphs.size() - at : room;
        Cell* cell = &screen.cells[screen.row - 1][screen.column - 1];
        for (std::size_t i = 0; i < count; ++i) cell[i] = {static_cast<unsigned char>(glyphs[at + i]), screen.current};
        at += count;
        screen.column += static_cast<int>(count);
        if (screen.column > screen_columns) {
            screen.column = 1;
            line_feed();
        }
    }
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
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!is_console_control(byte)) continue;
        put_glyphs(text.substr(start, i - start));
        put_control(byte);
        start = i + 1;
    }
    put_glyphs(text.substr(start));
}

void end_line() {
    if (screen.direct) {
        control_direct(byte_carriage_return);
        control_direct(byte_line_feed);
    } else {
        normal_console::end_line();
    }
}

} // namespace

void set_attribute(TextAttribute attribute) { screen.current = attribute; }

void move_cursor(int column, int row) {
    if (column < 1 || column > screen_columns || row < 1 || row > screen_rows) return;
    screen.column = column;
    screen.row = row;
}

void write_text(std::string_view text) { write_bytes(text, false); }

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
    fill(&screen.cells[screen.row - 1][screen.column - 1], screen_columns - screen.column + 1,
         {' ', screen.current});
}

void clear_screen() {
    fill(&screen.cells[0][0], screen_rows * screen_columns, {' ', screen.current});
    screen.column = 1;
    screen.row = 1;
    if (!screen.direct) normal_console::clear_and_home();
}

void set_cursor_shape(unsigned char start, unsigned char end) {
    screen.cursor_start = start;
    screen.cursor_end = end;
    // Only a change is sent: a terminal without such sequences (vt100) never gets one from the
    // end screen, whose cursor shows already.
    if (screen.direct || cursor_hidden() == screen.normal_cursor_hidden) return;
    normal_console::show_cursor(!cursor_hidden());
    screen.normal_cursor_hidden = cursor_hidden();
}

void hide_cursor() { set_cursor_shape(cursor_hidden_start, cursor_hidden_start); }

// Every terminal shows the colour adapter's cursor: there is no monochrome mode to ask for.
void restore_cursor() { set_cursor_shape(default_cursor_start, default_cursor_end); }

void enter_direct_mode() {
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
    const bool valid = first >= 1 && first <= last && last <= screen_rows;
    screen.first_scrolling = valid ? first : 0;
    screen.last_scrolling = valid ? last : 0;
}

int first_scrolling_row() { return screen.first_scrolling; }
int last_scrolling_row() { return screen.last_scrolling; }

void note_text_moved(int rows, int columns) {
    screen.moved = {true, screen.moved.rows + rows, screen.moved.columns + columns};
}

TextMove take_text_move() {
    const TextMove moved = screen.moved;
    screen.moved = {false, 0, 0};
    return moved;
}

bool take_cell_changes() {
    const bool changed = screen.cells_changed;
    screen.cells_changed = false;
    return changed;
}

Cell cell(int column, int row) { return screen.cells[row - 1][column - 1]; }
const Cell* row_cells(int row) { return screen.cells[row - 1]; }
int cursor_column() { return screen.column; }
int cursor_row() { return screen.row; }
bool cursor_hidden() { return (screen.cursor_start & cursor_hidden_start) != 0; }

int take_bells() {
    const int bells = screen.bells;
    screen.bells = 0;
    return bells;
}

void reset(bool direct) {
    screen = Screen{};
    screen.direct = direct;
    fill(&screen.cells[0][0], screen_rows * screen_columns, blank_normal);
}

} // namespace platform::console
