/*
 * Wraps a libvterm terminal so that tests can feed it bytes and ask what the screen shows. Feeding
 * and resizing drive libvterm, which calls back with the Emulator as user pointer; those calls
 * update the damage marks and the two mode flags. Text, colours and cursor are not stored here but
 * fetched on each query. Callers count columns and rows from 1, libvterm from 0, and the queries
 * do the shift.
 */
#include "emulator.h"

#include <cstdint>

extern "C" {
#include <vterm.h>
}

namespace testing_support {
namespace {

int on_property(VTermProp property, VTermValue* value, void* user) {
    // The value is a union; its boolean member is read only for these two properties, which are
    // boolean.
    if (property == VTERM_PROP_CURSORVISIBLE || property == VTERM_PROP_ALTSCREEN)
        static_cast<Emulator*>(user)->set_property(property, value->boolean != 0);
    return 1;
}

int on_damage(VTermRect rect, void* user) {
    static_cast<Emulator*>(user)->note_damage(rect.start_row, rect.end_row);
    return 1;
}

// Zeroed first, so that callbacks not set here are null. It is static because libvterm keeps the
// pointer.
const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.damage = on_damage;
    c.settermprop = on_property;
    return c;
}();

void append_utf8(std::string& out, uint32_t c) {
    char bytes[4];
    std::size_t length;
    if (c < 0x80) {
        bytes[0] = static_cast<char>(c);
        length = 1;
    } else if (c < 0x800) {
        // U+00FC gives 0xC0 | 3 and 0x80 | 0x3C, the bytes C3 BC.
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        length = 2;
    } else if (c < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        length = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        length = 4;
    }
    out.append(bytes, length);
}

int colour_index(const VTermColor& colour, bool foreground) {
    // Default is a flag beside the colour's type, so it is tested before the type. A direct RGB
    // colour has no index and ends as -2.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return -2;
}

} // namespace

Emulator::Emulator(int columns, int rows) : columns_(columns), rows_(rows), damaged_rows_(static_cast<std::size_t>(rows), 1) {
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    // Set before the reset, so that what the reset reports already reaches this object.
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
}

// Frees the screen layer too, which belongs to the terminal.
Emulator::~Emulator() { vterm_free(vterm_); }

void Emulator::feed(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

void Emulator::resize(int columns, int rows) {
    columns_ = columns > 0 ? columns : 1;
    rows_ = rows > 0 ? rows : 1;
    // Resized before libvterm is told, because damage reported during that call is checked against
    // this size.
    damaged_rows_.assign(static_cast<std::size_t>(rows_), 1);
    vterm_set_size(vterm_, rows_, columns_);
}

void Emulator::forget_damage() { damaged_rows_.assign(damaged_rows_.size(), 0); }

void Emulator::note_damage(int first, int last) {
    // Clamped to the rows there are: with 25 rows, -1 to 30 marks 0 to 24.
    for (int row = first < 0 ? 0 : first; row < last && row < static_cast<int>(damaged_rows_.size()); ++row)
        damaged_rows_[static_cast<std::size_t>(row)] = 1;
}

std::string Emulator::row_text(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) text += cell(column, row).text;
    return text;
}

std::string Emulator::screen_text() const {
    std::string text;
    for (int row = 1; row <= rows_; ++row) text += row_text(row) + "\n";
    return text;
}

bool Emulator::row_contains(int row, const std::string& text) const {
    return row_text(row).find(text) != std::string::npos;
}

ScreenCell Emulator::cell(int column, int row) const {
    VTermScreenCell c{};
    VTermPos position{row - 1, column - 1};
    vterm_screen_get_cell(screen_, position, &c);
    ScreenCell result{{}, colour_index(c.fg, true), colour_index(c.bg, false), c.attrs.blink != 0};
    // An erased cell holds no character; the blank keeps later columns in their place.
    if (c.chars[0] == 0) result.text.push_back(' ');
    // Further entries are combining characters of the same cell; a zero ends them unless the array
    // is full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) append_utf8(result.text, c.chars[i]);
    return result;
}

int Emulator::cursor_column() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col + 1;
}

int Emulator::cursor_row() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row + 1;
}

void Emulator::set_property(int property, bool value) {
    if (property == VTERM_PROP_CURSORVISIBLE) cursor_visible_ = value;
    if (property == VTERM_PROP_ALTSCREEN) alternate_screen_ = value;
}

} // namespace testing_support
