/*
 * Checks how screen cells turn into Windows console cells: first one at a time for every byte and
 * attribute, then as a whole row copied from the console's own cells.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/console.h"
#include "platform/windows/console_cells.h"

namespace console = platform::console;
namespace console_cells = platform::windows::console_cells;

// The attribute passes as it is; each byte has a glyph of its own, but 0x00, which
// shows blank as on the PC's screen.
TEST(ConsoleCells, EveryByteAndAttribute) {
    // Two bytes with the same glyph would make the set smaller. 0x00 shares the blank with 0x20,
    // while 0xFF counts apart as U+00A0, which leaves 255.
    std::set<char16_t> distinct;
    for (int byte = 0; byte < 256; ++byte) {
        for (int attribute = 0; attribute < 256; ++attribute) {
            const auto cell = console_cells::console_cell(
                {static_cast<unsigned char>(byte), static_cast<platform::TextAttribute>(attribute)});
            ASSERT_EQ(cell.attributes, attribute) << byte;
        }
        distinct.insert(console_cells::console_cell({static_cast<unsigned char>(byte), 0x07}).glyph);
    }
    EXPECT_EQ(distinct.size(), 255u);
    const struct {
        unsigned char byte;
        char16_t glyph;
    } glyphs[] = {{0x00, u' '}, {0x01, u'☺'}, {0x07, u'•'}, {0x0D, u'♪'}, {0x1A, u'→'},
                  {0x7F, u'⌂'}, {0x84, u'ä'}, {0xB3, u'│'}, {0xE1, u'ß'}, {0xFF, u'\u00A0'}};
    for (const auto& g : glyphs) EXPECT_EQ(console_cells::console_cell({g.byte, 0x07}).glyph, g.glyph) << int(g.byte);
}

// Rows and columns count from 1, the array from 0: column 80 lands in row[79]. Cells that were not
// written keep 0x07, although 0x9E is the attribute in force.
TEST(ConsoleCells, CopyRowTakesTheRowInOrder) {
    console::reset(true);
    console::set_attribute(0x9E);
    console::move_cursor(1, 24);
    console::write_text("\xB3x");
    console::move_cursor(80, 24);
    console::write_text("\x01");
    console_cells::ConsoleCell row[console::screen_columns];
    console_cells::copy_row(24, row);
    EXPECT_EQ(row[0].glyph, u'│');
    EXPECT_EQ(row[1].glyph, u'x');
    EXPECT_EQ(row[2].glyph, u' ');
    EXPECT_EQ(row[2].attributes, 0x07);
    EXPECT_EQ(row[79].glyph, u'☺');
    EXPECT_EQ(row[79].attributes, 0x9E);
    console::reset();
}
