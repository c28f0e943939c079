#include "platform/web/screen_text.h"

#include <cstring>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/web/display.h"

namespace platform::web::screen_text {
namespace {

using console::screen_columns;
using console::screen_rows;

constexpr std::size_t glyph_capacity = 3; // every code page 437 glyph is at most 3 UTF-8 bytes
constexpr std::size_t text_capacity = screen_rows * (screen_columns * glyph_capacity + 1);

struct Text {
    char bytes[text_capacity + 1]; // and a zero after the text, for the page
    std::size_t length = 0;
};

Text text;

void append(std::string_view part) {
    std::memcpy(text.bytes + text.length, part.data(), part.size());
    text.length += part.size();
}

} // namespace

std::string_view rows() {
    text.length = 0;
    for (int row = 1; row <= screen_rows; ++row) {
        int last = screen_columns;
        while (last >= 1 && cp437::glyph(display::shown_cell(last, row).byte) == " ") --last;
        for (int column = 1; column <= last; ++column) append(cp437::glyph(display::shown_cell(column, row).byte));
        append("\n");
    }
    text.bytes[text.length] = '\0';
    return {text.bytes, text.length};
}

} // namespace platform::web::screen_text
