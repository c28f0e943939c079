/*
 * Checks the screen that is built from a plain output stream. Bytes go in through write, in pieces
 * of any length, and the tests read back cells, the cursor and the bell count. The screen keeps
 * its state from one write to the next, including a half-received character or escape sequence, so
 * each test starts with a reset through write_all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/escapes.h"
#include "platform/web/stream_screen.h"

namespace ss = platform::stream_screen;
namespace escapes = platform::escapes;

namespace {

// Row n of the screen as its bytes, blanks at the end dropped.
std::string row_text(int row) {
    std::string text;
    for (int column = 1; column <= platform::console::screen_columns; ++column) text += static_cast<char>(ss::cell(column, row).byte);
    // In a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an empty
    // string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Each piece is a write of its own, so a case can cut a character or sequence at a chosen byte.
void write_all(const std::vector<std::string>& pieces) {
    ss::reset();
    for (const std::string& piece : pieces) ss::write(piece.data(), piece.size());
}

} // namespace

TEST(StreamScreen, LaysTheStreamOutAsAConsoleDoes) {
    const std::string home_and_clear = std::string(escapes::cursor_home) + std::string(escapes::clear_screen);
    const struct {
        const char* name;
        // In the CR and BS case X lands on a, Y on X and Z on Y: the surplus backspaces stop at
        // column 1, and the cursor ends in column 2.
        std::vector<std::string> pieces;
        std::string row1, row2;
        int column, row;
    } cases[] = {
        {"a line end goes to the next line's start", {"abc\n", "de"}, "abc", "de", 3, 2},
        {"CR returns, BS steps back without erasing", {"abcd\rX\bY\b\b\bZ"}, "Zbcd", "", 2, 1},
        {"glyphs as their code page 437 bytes", {"\xC3\xA4\xE2\x94\x82\xE2\x98\xBA"}, "\x84\xB3\x01", "", 4, 1},
        {"a character split between writes", {"\xE2", "\x94", "\x82", "!"}, "\xB3!", "", 3, 1},
        {"no glyph, or a malformed character: ?", {"\xE2\x82\xAC \xFF \x80"}, "? ? ?", "", 6, 1},
        {"clear and home", {"old\nlines\n", home_and_clear, "new"}, "new", "", 4, 1},
        {"clear and home split between writes", {"old", "\x1b[", "H\x1b", "[2", "J"}, "", "", 1, 1},
        {"an unknown sequence shows as it is", {"\x1b[5mX"}, "\x1b[5mX", "", 6, 1},
        {"column 80 wraps", {std::string(80, '-') + "x"}, std::string(80, '-'), "x", 2, 2},
    };
    for (const auto& c : cases) {
        write_all(c.pieces);
        EXPECT_EQ(row_text(1), c.row1) << c.name;
        EXPECT_EQ(row_text(2), c.row2) << c.name;
        EXPECT_EQ(ss::cursor_column(), c.column) << c.name;
        EXPECT_EQ(ss::cursor_row(), c.row) << c.name;
    }
}

TEST(StreamScreen, EveryCellIsLightGreyOnBlack) {
    write_all({"Zu wenig Speicher !\n"});
    for (int row = 1; row <= platform::console::screen_rows; ++row)
        for (int column = 1; column <= platform::console::screen_columns; ++column)
            ASSERT_EQ(ss::cell(column, row).attribute, 0x07) << column << "," << row;
}

TEST(StreamScreen, TheBottomLineScrollsUp) {
    std::string text;
    for (int line = 1; line <= 26; ++line) text += "line " + std::to_string(line) + "\n";
    write_all({text});
    EXPECT_EQ(row_text(1), "line 3");
    EXPECT_EQ(row_text(23), "line 25");
    EXPECT_EQ(row_text(24), "line 26");
    EXPECT_EQ(row_text(25), "");
    EXPECT_EQ(ss::cursor_row(), 25);
}

TEST(StreamScreen, CursorAndBell) {
    write_all({std::string(escapes::hide_cursor), "\a\a"});
    EXPECT_TRUE(ss::cursor_hidden());
    EXPECT_EQ(ss::take_bells(), 2);
    // Taking the bells also sets their count back to zero.
    EXPECT_EQ(ss::take_bells(), 0);
    EXPECT_EQ(row_text(1), "");
    // Written without a reset, so that it acts on the cursor hidden above.
    ss::write(escapes::show_cursor.data(), escapes::show_cursor.size());
    EXPECT_FALSE(ss::cursor_hidden());
}
