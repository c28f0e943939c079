// How a screen cell becomes pixels: the PC's 9x16 glyph of its byte, in the two VGA
// colours of its attribute. Pure, so that it builds and is tested everywhere.
#pragma once
#include <cstdint>

#include "platform/console.h"

namespace platform::web::cell_pixels {

constexpr int glyph_width = 9;
constexpr int glyph_height = 16;
constexpr int screen_width = console::screen_columns * glyph_width;   // 720
constexpr int screen_height = console::screen_rows * glyph_height;    // 400
constexpr int bytes_per_pixel = 4;                                     // R, G, B, A
constexpr int screen_bytes = screen_width * screen_height * bytes_per_pixel;

// One glyph row per entry, the leftmost of its 9 pixels in bit 8.
struct Font {
    std::uint16_t rows[256][glyph_height];
};

// The VGA glyphs, in code page 437 order (generated from the font at build time).
extern const Font vga_font;

// The 16 colours of the PC's text mode, as 0xRRGGBB.
std::uint32_t rgb(unsigned char colour);

struct Colours {
    unsigned char foreground; // 0-15
    unsigned char background; // 0-7: bit 7 of the attribute is blink, not a colour
};

Colours colours(TextAttribute attribute);

// True when pixel (x, y) of the byte's glyph is in the foreground colour: the byte itself
// indexes the font, which is in code page 437 order.
bool glyph_pixel(const Font& font, unsigned char byte, int x, int y);

// Draws the cell at (column, row), counted from 1, into an RGBA picture of
// screen_width x screen_height pixels.
void draw_cell(const Font& font, console::Cell cell, int column, int row, std::uint8_t* pixels);

} // namespace platform::web::cell_pixels
