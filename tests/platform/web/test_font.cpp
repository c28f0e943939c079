#include "test_font.h"

namespace platform::web::cell_pixels {

namespace {

constexpr Font make_font() {
    Font font{};
    for (int byte = 0; byte < 256; ++byte)
        for (int y = 0; y < glyph_height; ++y)
            font.rows[byte][y] = static_cast<std::uint16_t>((byte * 37 + y * 101 + 1) % 0x1FF | (y % 2 ? 0x001 : 0x100));
    return font;
}

} // namespace

// The backend draws with vga_font, which the web build generates from the real font.
const Font vga_font = make_font();

} // namespace platform::web::cell_pixels

namespace testing_font {

const platform::web::cell_pixels::Font& font = platform::web::cell_pixels::vga_font;

} // namespace testing_font
