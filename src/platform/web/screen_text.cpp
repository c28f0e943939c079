/*
 * Writes the shown cells row by row into one static buffer, which each call overwrites from its
 * start.
 */
#include "platform/web/screen_text.h"

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/web/display.h"

namespace platform::web::screen_text {
namespace {

using console::screen_columns;
using console::screen_rows;

// Room for the worst case: each cell with the longest glyph, plus a line feed per row.
constexpr std::size_t text_capacity = screen_rows * (screen_columns * cp437::longest_glyph + 1);

// The rows and a zero after them, for the page.
char text[text_capacity + 1];

} // namespace

std::string_view rows() {
    char* out = text;
    for (int row = 1; row <= screen_rows; ++row) {
        // Drops to 0 on a row of blanks, which then adds just its line feed.
        int last = screen_columns;
        while (last >= 1 && cp437::glyph(display::shown_cell(last, row).byte) == " ") --last;
        for (int column = 1; column <= last; ++column) out = cp437::put_glyph(out, display::shown_cell(column, row).byte);
        *out++ = '\n';
    }
    *out = '\0';
    return {text, static_cast<std::size_t>(out - text)};
}

} // namespace platform::web::screen_text
