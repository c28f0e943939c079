#include "platform/console.h"

#include "platform/cp437.h"
#include "platform/escapes.h"
#include "platform/output.h"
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
    // Whether the normal console's terminal has the cursor hidden: at start it shows, and
    // handing the terminal back shows it again.
    bool stream_cursor_hidden = false;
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

void put_glyph_direct(unsigned char byte) {
    screen.cells_changed = true;
    screen.cells[screen.row - 1][screen.column - 1] = {byte, screen.current};
    if (++screen.column > screen_columns) {
        screen.column = 1;
        line_feed();
    }
}

void put_direct(unsigned char byte) {
    switch (byte) {
    case byte_bell: ++screen.bells; return;
    case byte_backspace: if (screen.column > 1) --screen.column; return;
    case byte_line_feed: line_feed(); return;
    case byte_carriage_return: screen.column = 1; return;
    default: put_glyph_direct(byte); return;
    }
}

bool is_console_control(unsigned char byte) {
    return byte == byte_bell || byte == byte_backspace || byte == byte_line_feed || byte == byte_carriage_return;
}

// The normal console is a stream: controls go to the terminal as they are, unless they
// are to show as glyphs, and the rest as glyphs.
void put_stream(std::string_view text, bool controls_as_glyphs) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (is_console_control(byte) && !controls_as_glyphs) output::append_char(c);
        else output::append_bytes(cp437::glyph(byte));
    }
}

// Glyphs into the buffer from the cursor on, as put_glyph_direct() puts them one by one,
// a row's worth at a time.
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

void write_bytes(std::string_view text, bool controls_as_glyphs) {
    if (!screen.direct) {
        put_stream(text, controls_as_glyphs);
        return;
    }
    if (controls_as_glyphs) {
        put_glyphs_direct(text);
        return;
    }
    // Runs without console controls go in whole; each control is carried out between them.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!is_console_control(byte)) continue;
        put_glyphs_direct(text.substr(start, i - start));
        put_direct(byte);
        start = i + 1;
    }
    put_glyphs_direct(text.substr(start));
}

void end_line() {
    if (screen.direct) {
        put_direct(byte_carriage_return);
        put_direct(byte_line_feed);
    } else {
        output::append_bytes(escapes::line_feed);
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

bool is_control(unsigned char byte) { return is_console_control(byte); }

void write_line(std::string_view text) {
    write_text(text);
    end_line();
}

void write_glyphs(std::string_view text) { write_bytes(text, true); }

void write_glyph_line(std::string_view text) {
    write_glyphs(text);
    end_line();
}

void write_error_line(std::string_view text) {
    output::flush();
    put_stream(text, false);
    output::append_bytes(escapes::line_feed);
    const std::string_view line = output::contents();
    terminal::write_error(line.data(), line.size());
    output::discard();
}

void clear_to_end_of_line() {
    fill(&screen.cells[screen.row - 1][screen.column - 1], screen_columns - screen.column + 1,
         {' ', screen.current});
}

void clear_screen() {
    fill(&screen.cells[0][0], screen_rows * screen_columns, {' ', screen.current});
    screen.column = 1;
    screen.row = 1;
    if (!screen.direct && terminal::output_is_terminal()) {
        output::append_bytes(escapes::cursor_home);
        output::append_bytes(escapes::clear_screen);
    }
}

void set_cursor_shape(unsigned char start, unsigned char end) {
    screen.cursor_start = start;
    screen.cursor_end = end;
    // Only a change is sent: a terminal without such sequences (vt100) never gets one from the
    // end screen, whose cursor shows already.
    if (screen.direct || !terminal::output_is_terminal() || cursor_hidden() == screen.stream_cursor_hidden) return;
    output::append_bytes(cursor_hidden() ? escapes::hide_cursor : escapes::show_cursor);
    screen.stream_cursor_hidden = cursor_hidden();
}

void hide_cursor() { set_cursor_shape(cursor_hidden_start, cursor_hidden_start); }

// Every terminal shows the colour adapter's cursor: there is no monochrome mode to ask for.
void restore_cursor() { set_cursor_shape(default_cursor_start, default_cursor_end); }

void enter_direct_mode() {
    output::flush();
    screen.direct = true;
    terminal::enter_full_screen();
}

void leave_direct_mode() {
    output::discard();
    screen.direct = false;
    terminal::restore();
    screen.stream_cursor_hidden = false;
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
