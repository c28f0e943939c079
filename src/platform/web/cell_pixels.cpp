/*
 * Turns one cell into RGBA bytes: draw_cell() splits the attribute into two colours, looks both up
 * once, then lets glyph_pixel() choose between them for each pixel of the glyph.
 */
#include "platform/web/cell_pixels.h"

namespace platform::web::cell_pixels {
namespace {

constexpr std::uint32_t vga_colours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
constexpr unsigned char opaque = 0xFF;

void put_pixel(std::uint8_t* pixel, std::uint32_t colour) {
    pixel[0] = static_cast<std::uint8_t>(colour >> 16);
    pixel[1] = static_cast<std::uint8_t>(colour >> 8);
    pixel[2] = static_cast<std::uint8_t>(colour);
    pixel[3] = opaque;
}

} // namespace

std::uint32_t rgb(unsigned char colour) { return vga_colours[colour & 0x0F]; }

Colours colours(TextAttribute attribute) {
    // Attribute 0x9E gives foreground 14 and background 1; with the blink bit left in, the
    // background would be 9.
    return {static_cast<unsigned char>(attribute & 0x0F), static_cast<unsigned char>((attribute >> 4) & 0x07)};
}

bool glyph_pixel(const Font& font, unsigned char byte, int x, int y) {
    // x = 0 shifts bit 8 down to bit 0, and x = 8 shifts nothing.
    return (font.rows[byte][y] >> (glyph_width - 1 - x) & 1) != 0;
}

void draw_cell(const Font& font, console::Cell cell, int column, int row, std::uint8_t* pixels) {
    const Colours c = colours(cell.attribute);
    const std::uint32_t foreground = rgb(c.foreground), background = rgb(c.background);
    const int left = (column - 1) * glyph_width, top = (row - 1) * glyph_height;
    for (int y = 0; y < glyph_height; ++y) {
        // Column 2, row 2 starts at pixel 16 * 720 + 9 = 11529, which is byte 46116; column and
        // row must lie on the screen.
        std::uint8_t* line = pixels + (static_cast<std::ptrdiff_t>(top + y) * screen_width + left) * bytes_per_pixel;
        for (int x = 0; x < glyph_width; ++x)
            put_pixel(line + x * bytes_per_pixel, glyph_pixel(font, cell.byte, x, y) ? foreground : background);
    }
}

} // namespace platform::web::cell_pixels
