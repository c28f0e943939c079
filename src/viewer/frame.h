// The viewer's screen: title bar, 23 text rows, key bar; and the drawing helpers
// all of the viewer's output goes through.
#pragma once
#include <string_view>

#include "platform/bytes.h"
#include "platform/console.h"

namespace viewer {

using platform::TextAttribute;

constexpr TextAttribute attribute_screen = 0x1F; // white on blue
constexpr TextAttribute attribute_bars = 0x30;   // black on cyan
constexpr TextAttribute attribute_text = 0x1B;   // light cyan on blue
constexpr TextAttribute attribute_status = 0x3E; // yellow on cyan
constexpr int first_text_row = 2;
// The key bar's row, the last of the screen (25).
constexpr int key_bar_row = platform::console::screen_rows;
// A page shows the rows between the bars (23); PgUp and PgDn move one line less, so
// that a line of the last page stays in view (22).
constexpr int page_text_rows = key_bar_row - first_text_row;
constexpr int page_step = page_text_rows - 1;
constexpr int title_limit = 30;
constexpr int title_left = 9;
constexpr int title_right = 80;
constexpr int freeware_column = 72;
// Bars and text rows are filled this wide, so that no write reaches the last cell.
constexpr int row_fill_width = 79;

// Blanks the row from column on in the attribute, then writes the text there.
void write_at(std::string_view text, int row, int column, TextAttribute attribute);
// write_at for text from outside: every byte shows as its glyph, controls too.
void write_glyphs_at(std::string_view text, int row, int column, TextAttribute attribute);
// Writes count copies of a byte from (column, row) as write_text does; nothing is cleared.
void fill_at(int count, char byte, int row, int column, TextAttribute attribute);
// Writes the text centred between left and right, every byte as its glyph; nothing is cleared.
void write_centred(int left, int right, int row, std::string_view text, TextAttribute attribute);
// A path of at most max_length bytes as it is; a longer one as the system's head
// ("/...", or "C:\..." on Windows) and its tail, max_length - 1 bytes in all.
platform::ByteString shorten_path(std::string_view path, int max_length);

// Starts the full screen and draws everything but the text rows and the status field,
// with full_path (CP437) shortened in the title.
void draw_frame(std::string_view full_path);

} // namespace viewer
