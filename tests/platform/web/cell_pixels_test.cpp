#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/web/cell_pixels.h"
#include "test_font.h"

namespace cp = platform::web::cell_pixels;

// The VGA's rule for its text colours: bits 2, 1 and 0 give red, green and blue at two
// thirds, bit 3 adds a third to each; dark yellow alone is brown, its green halved.
TEST(CellPixels, TheSixteenColoursFollowTheVgaRule) {
    const auto channel = [](unsigned char colour, int bit) { return (colour >> bit & 1 ? 0xAA : 0) + (colour & 8 ? 0x55 : 0); };
    for (unsigned char colour = 0; colour < 16; ++colour) {
        const std::uint32_t green = colour == 6 ? 0x55 : static_cast<std::uint32_t>(channel(colour, 1));
        const std::uint32_t expected = static_cast<std::uint32_t>(channel(colour, 2)) << 16 | green << 8 | channel(colour, 0);
        EXPECT_EQ(cp::rgb(colour), expected) << int(colour);
    }
    EXPECT_EQ(cp::rgb(0x1F), cp::rgb(0x0F)) << "only the low four bits are a colour";
}

TEST(CellPixels, AttributesGiveForegroundAndBackground) {
    const struct {
        unsigned char attribute;
        unsigned char foreground;
        unsigned char background;
    } cases[] = {
        {0x1F, 0x0F, 0x01}, // the frame: white on blue
        {0x30, 0x00, 0x03}, // title and key bar: black on cyan
        {0x1B, 0x0B, 0x01}, // text: light cyan on blue
        {0x3E, 0x0E, 0x03}, // status: yellow on cyan
        {0x07, 0x07, 0x00}, // the console: light grey on black
        {0x70, 0x00, 0x07},
        {0x8F, 0x0F, 0x00}, // bit 7 is blink, never a bright background
        {0xF4, 0x04, 0x07},
    };
    for (const auto& c : cases) {
        const cp::Colours colours = cp::colours(c.attribute);
        EXPECT_EQ(int(colours.foreground), int(c.foreground)) << std::hex << int(c.attribute);
        EXPECT_EQ(int(colours.background), int(c.background)) << std::hex << int(c.attribute);
    }
}

namespace {

// Packs the first three bytes as 0xRRGGBB, the form rgb returns: bytes 00 00 AA give 0x0000AA. The
// coordinates count from 0.
std::uint32_t pixel_at(const std::vector<std::uint8_t>& pixels, int x, int y) {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * cp::screen_width + x) * cp::bytes_per_pixel];
    EXPECT_EQ(p[3], 0xFF) << "opaque at " << x << "," << y;
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

} // namespace

// Each of the cell's 9x16 pixels, the 9th column too, in the colour its glyph bit says;
// nothing outside the cell is touched.
TEST(CellPixels, ACellBecomesItsGlyphInItsColours) {
    const struct {
        platform::console::Cell cell;
        int column;
        int row;
    } cases[] = {
        {{'A', 0x1B}, 1, 1},
        {{0xDB, 0x3E}, 80, 25},
        {{0xC4, 0x07}, 40, 13},
        {{0x00, 0x8F}, 2, 24},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> pixels(cp::screen_bytes, 0);
        cp::draw_cell(testing_font::font, c.cell, c.column, c.row, pixels.data());
        const cp::Colours colours = cp::colours(c.cell.attribute);
        // Columns and rows count from 1, so the cell at 80, 25 starts at pixel 79 * 9 = 711 across
        // and 24 * 16 = 384 down.
        const int left = (c.column - 1) * cp::glyph_width, top = (c.row - 1) * cp::glyph_height;
        int foreground_pixels = 0;
        for (int y = 0; y < cp::glyph_height; ++y)
            for (int x = 0; x < cp::glyph_width; ++x) {
                // The leftmost pixel is bit 8 of the row: x = 0 shifts by 8, and x = 8 reads bit
                // 0, the 9th column.
                const bool set = (testing_font::font.rows[c.cell.byte][y] >> (8 - x) & 1) != 0;
                foreground_pixels += set;
                EXPECT_EQ(pixel_at(pixels, left + x, top + y), cp::rgb(set ? colours.foreground : colours.background))
                    << "byte " << int(c.cell.byte) << " pixel " << x << "," << y;
            }
        // A blank glyph would never put the foreground colour to the test.
        EXPECT_GT(foreground_pixels, 0);
        std::size_t touched = 0;
        // The buffer began as zeros and a drawn pixel has alpha 0xFF, so the nonzero alpha bytes
        // count the drawn pixels, 9 * 16 = 144 for one cell.
        for (std::size_t i = 3; i < pixels.size(); i += cp::bytes_per_pixel) touched += pixels[i] != 0;
        EXPECT_EQ(touched, std::size_t{cp::glyph_width * cp::glyph_height});
    }
}
