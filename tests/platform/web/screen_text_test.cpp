/*
 * Checks the text form of the screen. The tests put glyph bytes into the console's cells,
 * display::update() shows them, and screen_text::rows() gives the shown rows as UTF-8 lines.
 * Without an update in between, rows() still gives the earlier text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/web/display.h"
#include "platform/web/screen_text.h"
#include "platform/web/normal_screen.h"

#include "full_screen_shown.h"

namespace console = platform::console;
namespace display = platform::web::display;

namespace {

struct ScreenText : FullScreenShown {};

void put(int column, int row, std::string_view bytes) {
    console::move_cursor(column, row);
    console::write_glyphs(bytes);
}

// Rows count from 1, so row 3 starts behind the second line end. The text must have that many: a
// failed find gives npos, and npos + 1 wraps to 0, the start of the text.
std::string row_of(std::string_view text, int row) {
    std::size_t start = 0;
    for (int r = 1; r < row; ++r) start = text.find('\n', start) + 1;
    return std::string(text.substr(start, text.find('\n', start) - start));
}

} // namespace

TEST_F(ScreenText, TheShownRowsAsTheirGlyphsWithoutTrailingBlanks) {
    put(1, 1, "\xC9\xCD BLATTER \xBB");
    // The literal is split before "e" because a hex escape takes in every hex digit that follows
    // it.
    put(3, 2, "Gr\x81\xE1""e \x18\x19\x1A\x1B \x01");
    put(79, 25, "\xDB"); // the last cell's write would scroll
    display::update();
    const std::string_view text = platform::web::screen_text::rows();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
    EXPECT_EQ(text.data()[text.size()], '\0');
    EXPECT_EQ(row_of(text, 1), "╔═ BLATTER ╗");
    EXPECT_EQ(row_of(text, 2), "  Grüße ↑↓→← ☺");
    EXPECT_EQ(row_of(text, 3), "");
    EXPECT_EQ(row_of(text, 25), std::string(78, ' ') + "█");
}

TEST_F(ScreenText, FollowsTheLastUpdateNotTheCellsAhead) {
    put(1, 5, "alt");
    display::update();
    put(1, 5, "neu");
    EXPECT_EQ(row_of(platform::web::screen_text::rows(), 5), "alt");
    display::update();
    EXPECT_EQ(row_of(platform::web::screen_text::rows(), 5), "neu");
}

TEST_F(ScreenText, AFullScreenOfTheWidestGlyphsFits) {
    for (int row = 1; row <= 24; ++row) put(1, row, std::string(80, '\xDB'));
    put(1, 25, std::string(79, '\xDB'));
    display::update();
    const std::string_view text = platform::web::screen_text::rows();
    // A full block is 3 bytes in UTF-8: 24 rows of 241 bytes with their line ends, and a last row
    // of 238, make 6022.
    EXPECT_EQ(text.size(), 24u * (80 * 3 + 1) + 79 * 3 + 1);
    std::string full_row;
    for (int column = 1; column <= 80; ++column) full_row += "█";
    EXPECT_EQ(row_of(text, 24), full_row);
}
