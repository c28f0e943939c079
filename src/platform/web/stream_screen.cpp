#include "platform/web/stream_screen.h"

#include <string_view>

#include "platform/cp437.h"
#include "platform/escapes.h"

namespace platform::stream_screen {
namespace {

using console::Cell;
using console::screen_columns;
using console::screen_rows;

constexpr Cell blank{' ', console::normal_attribute};
// The longest piece kept back: a sequence of ours or one UTF-8 character.
constexpr std::size_t pending_capacity = 16;

struct Screen {
    Cell cells[screen_rows][screen_columns];
    int column = 1;
    int row = 1;
    bool cursor_hidden = false;
    int bells = 0;
    char pending[pending_capacity];
    std::size_t pending_length = 0;
};

Screen screen;

using Control = escapes::NormalConsoleControl;

void clear() {
    for (auto& row : screen.cells)
        for (Cell& cell : row) cell = blank;
}

void line_feed() {
    if (screen.row < screen_rows) {
        ++screen.row;
        return;
    }
    for (int row = 0; row + 1 < screen_rows; ++row)
        for (int column = 0; column < screen_columns; ++column) screen.cells[row][column] = screen.cells[row + 1][column];
    for (Cell& cell : screen.cells[screen_rows - 1]) cell = blank;
}

void put_glyph(unsigned char byte) {
    screen.cells[screen.row - 1][screen.column - 1] = {byte, console::normal_attribute};
    if (++screen.column > screen_columns) {
        screen.column = 1;
        line_feed();
    }
}

void perform(Control control) {
    switch (control) {
    case Control::cursor_home: screen.column = screen.row = 1; break;
    case Control::clear_screen: clear(); break;
    case Control::show_cursor: screen.cursor_hidden = false; break;
    case Control::hide_cursor: screen.cursor_hidden = true; break;
    }
}

std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x06) return 2;
    if ((lead >> 4) == 0x0E) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1; // not a lead byte: shown as one "?"
}

// The code point of a whole UTF-8 character; "?" for a malformed one.
char32_t decode(std::string_view c) {
    const auto lead = static_cast<unsigned char>(c[0]);
    if (c.size() == 1) return lead < 0x80 ? lead : U'?';
    char32_t point = lead & (0x7F >> c.size());
    for (std::size_t i = 1; i < c.size(); ++i) {
        const auto next = static_cast<unsigned char>(c[i]);
        if ((next & 0xC0) != 0x80) return U'?';
        point = (point << 6) | (next & 0x3Fu);
    }
    return point;
}

// Takes one piece from the start of text: a control, a sequence or a character.
// Returns the bytes taken, or 0 when the piece is not yet whole.
std::size_t take(std::string_view text) {
    const auto first = static_cast<unsigned char>(text[0]);
    switch (first) {
    case '\n': screen.column = 1; line_feed(); return 1;
    case '\r': screen.column = 1; return 1;
    case '\b': if (screen.column > 1) --screen.column; return 1;
    case '\a': ++screen.bells; return 1;
    default: break;
    }
    if (first == 0x1B) {
        for (const escapes::NormalConsoleSequence& known : escapes::normal_console_sequences) {
            if (text.substr(0, known.bytes.size()) == known.bytes) {
                perform(known.control);
                return known.bytes.size();
            }
            if (text.size() < known.bytes.size() && known.bytes.substr(0, text.size()) == text) return 0;
        }
        put_glyph(first); // no sequence of ours: shown as it is
        return 1;
    }
    const std::size_t length = utf8_length(first);
    if (text.size() < length) return 0;
    put_glyph(static_cast<unsigned char>(cp437::byte_for(decode(text.substr(0, length)))));
    return length;
}

// Takes the pieces of text; what is left unfinished is kept for the next call.
void take_all(std::string_view text) {
    while (!text.empty()) {
        const std::size_t taken = take(text);
        if (taken == 0) break;
        text.remove_prefix(taken);
    }
    for (char c : text) screen.pending[screen.pending_length++] = c;
}

} // namespace

void write(const char* bytes, std::size_t length) {
    std::string_view text(bytes, length);
    // An unfinished piece is completed from the new bytes, one at a time.
    while (screen.pending_length > 0 && !text.empty()) {
        char joined[pending_capacity];
        std::size_t count = screen.pending_length;
        for (std::size_t i = 0; i < count; ++i) joined[i] = screen.pending[i];
        joined[count++] = text[0];
        text.remove_prefix(1);
        screen.pending_length = 0;
        take_all({joined, count});
    }
    take_all(text);
}

Cell cell(int column, int row) { return screen.cells[row - 1][column - 1]; }
int cursor_column() { return screen.column; }
int cursor_row() { return screen.row; }
bool cursor_hidden() { return screen.cursor_hidden; }

int take_bells() {
    const int bells = screen.bells;
    screen.bells = 0;
    return bells;
}

void reset() {
    screen = Screen{};
    clear();
}

} // namespace platform::stream_screen
