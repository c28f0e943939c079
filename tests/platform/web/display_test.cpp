/*
 * Checks that the page's picture follows the console with as little drawing as possible. Text goes
 * into the console or the normal screen, display::update() brings the picture up to date and
 * returns the number of cells drawn, and the spans tell which columns of which rows changed. The
 * pixels are compared with a cell drawn separately by cell_pixels.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/console.h"
#include "platform/web/cell_pixels.h"
#include "platform/web/display.h"
#include "platform/web/normal_screen.h"

#include "full_screen_shown.h"

namespace console = platform::console;
namespace display = platform::web::display;
namespace cp = platform::web::cell_pixels;

namespace {

struct Display : FullScreenShown {
    void SetUp() override {
        FullScreenShown::SetUp();
        // Takes up the first full drawing, so that a test's own update counts only what the test
        // changed.
        display::update();
    }
};

void put(int column, int row, unsigned char byte, platform::TextAttribute attribute) {
    console::set_attribute(attribute);
    console::move_cursor(column, row);
    const char text[] = {static_cast<char>(byte)};
    // The array has no terminating zero, so the length is given.
    console::write_glyphs({text, 1});
}

// The pixels of one cell, as the picture holds them.
bool cell_pixels_are(int column, int row, console::Cell cell) {
    // Static and never cleared: only the cell just drawn is compared, so what earlier calls left
    // elsewhere does not matter.
    static std::uint8_t expected[cp::screen_bytes];
    cp::draw_cell(cp::vga_font, cell, column, row, expected);
    for (int y = 0; y < cp::glyph_height; ++y) {
        const std::size_t offset =
            (static_cast<std::size_t>((row - 1) * cp::glyph_height + y) * cp::screen_width + (column - 1) * cp::glyph_width) *
            cp::bytes_per_pixel;
        if (std::memcmp(display::pixels() + offset, expected + offset, cp::glyph_width * cp::bytes_per_pixel) != 0)
            return false;
    }
    return true;
}

} // namespace

TEST_F(Display, OnlyChangedCellsAreDrawn) {
    EXPECT_EQ(display::update(), 0);
    EXPECT_EQ(display::span_count(), 0);
    put(7, 3, 'X', 0x1B);
    put(70, 3, 'Y', 0x3E);
    put(80, 24, 0xDB, 0x30); // the cursor wraps to row 25, which scrolls nothing
    // The count is of cells, not of span widths: row 3 has two changed cells but one span, 7 to
    // 70, across the unchanged ones between.
    EXPECT_EQ(display::update(), 3);
    ASSERT_EQ(display::span_count(), 2);
    EXPECT_EQ(display::span(0).row, 3);
    EXPECT_EQ(display::span(0).first_column, 7);
    EXPECT_EQ(display::span(0).last_column, 70);
    EXPECT_EQ(display::span(1).row, 24);
    EXPECT_EQ(display::span(1).first_column, 80);
    EXPECT_EQ(display::span(1).last_column, 80);
    EXPECT_TRUE(cell_pixels_are(7, 3, {'X', 0x1B}));
    EXPECT_TRUE(cell_pixels_are(70, 3, {'Y', 0x3E}));
    EXPECT_TRUE(cell_pixels_are(80, 24, {0xDB, 0x30}));
    // A new attribute alone is a change too.
    put(7, 3, 'X', 0x1F);
    EXPECT_EQ(display::update(), 1);
    EXPECT_TRUE(cell_pixels_are(7, 3, {'X', 0x1F}));
}

TEST_F(Display, InvalidatedOrSwitchedTheWholeScreenIsDrawn) {
    display::invalidate();
    // 80 x 25 = 2000 cells although none has changed, with one span for each row.
    EXPECT_EQ(display::update(), console::screen_columns * console::screen_rows);
    EXPECT_EQ(display::span_count(), console::screen_rows);
    // Back on the normal console: its text, not the full screen's.
    put(1, 1, 'F', 0x1F);
    // Written while the full screen is still shown; the 'F' in the same cell must not come through
    // after the switch.
    platform::web::normal_screen::put_glyphs("Zu wenig");
    display::show_full_screen(false);
    EXPECT_EQ(display::update(), console::screen_columns * console::screen_rows);
    EXPECT_TRUE(cell_pixels_are(1, 1, {'Z', 0x07}));
    EXPECT_TRUE(cell_pixels_are(9, 1, {' ', 0x07}));
    // The switch forces one full drawing, not one at every update.
    EXPECT_EQ(display::update(), 0);
}
