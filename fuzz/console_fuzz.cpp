// The console's cell buffer on arbitrary operations, the viewer's write_at,
// write_glyphs_at and fill_at among them, against a plain model of the PC screen: after
// every operation each cell, the cursor, its shape and the bells must agree. Frames are
// rendered in between, with and without rows the renderer may scroll, and a frame after
// no change must be empty.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/posix/output.h"
#include "platform/renderer.h"
#include "viewer/frame.h"

#include "fuzz_input.h"

namespace console = platform::console;

namespace {

constexpr int columns = 80;
constexpr int rows = 25;
constexpr unsigned char hidden_bit = 0x20; // bit 5 of the start scan line, as on the PC

// The screen as the PC's console operations describe it, written out plainly.
struct Model {
    std::array<console::Cell, columns * rows> cells;
    int column = 1, row = 1;
    unsigned char attribute = 0x07;
    bool hidden = false;
    int bells = 0;

    Model() { cells.fill({' ', 0x07}); }

    console::Cell& at(int c, int r) { return cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))]; }

    void move(int c, int r) {
        if (c >= 1 && c <= columns && r >= 1 && r <= rows) column = c, row = r;
    }
    void down() {
        if (row < rows) {
            ++row;
            return;
        }
        for (int r = 1; r < rows; ++r)
            for (int c = 1; c <= columns; ++c) at(c, r) = at(c, r + 1);
        for (int c = 1; c <= columns; ++c) at(c, rows) = {' ', attribute};
    }
    void put(unsigned char byte) {
        at(column, row) = {byte, attribute};
        if (++column > columns) {
            column = 1;
            down();
        }
    }
    void text(std::string_view bytes, bool as_glyphs) {
        for (char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            if (as_glyphs) put(byte);
            else if (byte == 7) ++bells;
            else if (byte == 8) column = column > 1 ? column - 1 : 1;
            else if (byte == 10) down();
            else if (byte == 13) column = 1;
            else put(byte);
        }
    }
    void line_end() {
        column = 1;
        down();
    }
    void clear_line() {
        for (int c = column; c <= columns; ++c) at(c, row) = {' ', attribute};
    }
    void clear() {
        cells.fill({' ', attribute});
        column = row = 1;
    }
};

Model model;

[[noreturn]] void fail(const char* what, int column = 0, int row = 0) {
    std::fprintf(stderr, "console and model differ: %s at %d,%d\n", what, column, row);
    std::abort();
}

void compare() {
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            if (!(console::cell(c, r) == model.at(c, r))) fail("cell", c, r);
    if (console::cursor_column() != model.column || console::cursor_row() != model.row)
        fail("cursor", console::cursor_column(), console::cursor_row());
    if (console::cursor_hidden() != model.hidden) fail("cursor shape");
    if (console::take_bells() != model.bells) fail("bells");
    model.bells = 0;
}

void render() {
    platform::posix::output::discard();
    platform::renderer::render();
    platform::posix::output::discard();
}

using fuzz_input::Input;

// A position around the screen: mostly on it, sometimes just off it.
int position(Input& in, int limit) { return in.byte() % (limit + 4) - 1; }

// Bytes for a text: their count first.
std::string_view text_of(Input& in) { return in.bytes(in.byte()); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    console::reset(true);
    platform::renderer::invalidate();
    model = Model{};
    Input in{data, size};
    while (in.more()) {
        switch (in.byte() % 14) {
        case 0: {
            const auto a = static_cast<unsigned char>(in.byte());
            console::set_attribute(a);
            model.attribute = a;
            break;
        }
        case 1: {
            const int c = position(in, columns), r = position(in, rows);
            console::move_cursor(c, r);
            model.move(c, r);
            break;
        }
        case 2: {
            const auto text = text_of(in);
            console::write_text(text);
            model.text(text, false);
            break;
        }
        case 3: {
            const auto text = text_of(in);
            console::write_glyphs(text);
            model.text(text, true);
            break;
        }
        case 4: {
            const bool glyphs = in.byte() & 1;
            const auto text = text_of(in);
            if (glyphs) console::write_glyph_line(text);
            else console::write_line(text);
            model.text(text, glyphs);
            model.line_end();
            break;
        }
        case 5:
            console::clear_to_end_of_line();
            model.clear_line();
            break;
        case 6:
            console::clear_screen();
            model.clear();
            break;
        case 7: {
            const auto start = static_cast<unsigned char>(in.byte()), end = static_cast<unsigned char>(in.byte());
            switch (start % 3) {
            case 0: console::hide_cursor(); model.hidden = true; break;
            case 1: console::restore_cursor(); model.hidden = false; break;
            default: console::set_cursor_shape(start, end); model.hidden = (start & hidden_bit) != 0; break;
            }
            break;
        }
        case 8:
        case 9: {
            // write_at and write_glyphs_at: the row blanked from the column in the attribute,
            // then the text written there; a position off the screen leaves the cursor where it was.
            const bool glyphs = in.byte() & 1;
            const int r = position(in, rows), c = position(in, columns);
            const auto a = static_cast<unsigned char>(in.byte());
            const auto text = text_of(in);
            if (glyphs) viewer::write_glyphs_at(text, r, c, a);
            else viewer::write_at(text, r, c, a);
            model.attribute = a;
            model.move(c, r);
            model.clear_line();
            model.text(text, glyphs);
            break;
        }
        case 10: {
            // fill_at: count copies of the byte, written as text (at most a byte string's 255).
            const int count = in.byte() * 2 - 100;
            const char byte = static_cast<char>(in.byte());
            const int r = position(in, rows), c = position(in, columns);
            const auto a = static_cast<unsigned char>(in.byte());
            viewer::fill_at(count, byte, r, c, a);
            model.attribute = a;
            model.move(c, r);
            model.text(std::string(static_cast<std::size_t>(count < 0 ? 0 : count > 255 ? 255 : count), byte), false);
            break;
        }
        case 11: {
            // The rows the renderer may scroll: only a range on the screen is kept.
            const int first = position(in, rows), last = position(in, rows);
            console::set_scrolling_rows(first, last);
            const bool kept = first >= 1 && first <= last && last <= rows;
            if (console::first_scrolling_row() != (kept ? first : 0) || console::last_scrolling_row() != (kept ? last : 0))
                fail("scrolling rows", first, last);
            break;
        }
        default: render(); break;
        }
        compare();
    }
    // A frame after no change is empty.
    render();
    platform::renderer::render();
    if (!platform::posix::output::contents().empty()) std::abort();
    platform::posix::output::discard();
    return 0;
}
