/*
 * Checks the normal console's text layout: wrapping, control characters, scrolling, colours and
 * the bell count. The screen is one state shared by all tests, so each run begins with reset(),
 * then feeds text in and reads back rows and cursor.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/web/normal_screen.h"

namespace screen = platform::web::normal_screen;

namespace {

// Row n of the screen as its bytes, blanks at the end dropped.
std::string row_text(int row) {
    std::string text;
    // Takes the bytes as they are, so a zero byte counts as text and is not dropped with the
    // blanks.
    for (int column = 1; column <= platform::console::screen_columns; ++column) text += static_cast<char>(screen::cell(column, row).byte);
    // In a blank row nothing is found; npos + 1 wraps to 0 and the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The text as the shared console hands it on: "\n" a new line, 7, 8 and 13 controls,
// "\f" (in these cases only) clear and home; every other byte a glyph.
void put(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') screen::new_line();
        else if (c == '\f') screen::clear_and_home();
        else if (byte == 7 || byte == 8 || byte == 13) screen::put_control(byte);
        else screen::put_glyphs({&c, 1});
    }
}

} // namespace

TEST(NormalScreen, LaysTheTextOutAsAConsoleDoes) {
    // In the second case CR goes back to column 1, X replaces a, Y replaces X after one BS, and
    // three BS stop at column 1, where Z replaces Y: "Zbcd", cursor in column 2.
    const struct {
        const char* name;
        std::string text;
        std::string row1, row2;
        int column, row;
    } cases[] = {
        {"a line end goes to the next line's start", "abc\nde", "abc", "de", 3, 2},
        {"CR returns, BS steps back without erasing", "abcd\rX\bY\b\b\bZ", "Zbcd", "", 2, 1},
        {"BS stops at column 1", "\b\bA", "A", "", 2, 1},
        {"clear and home", "old\nlines\n\fnew", "new", "", 4, 1},
        {"column 80 wraps", std::string(80, '-') + "x", std::string(80, '-'), "x", 2, 2},
    };
    for (const auto& c : cases) {
        screen::reset();
        put(c.text);
        EXPECT_EQ(row_text(1), c.row1) << c.name;
        EXPECT_EQ(row_text(2), c.row2) << c.name;
        EXPECT_EQ(screen::cursor_column(), c.column) << c.name;
        EXPECT_EQ(screen::cursor_row(), c.row) << c.name;
    }
}

TEST(NormalScreen, GlyphsAreTheirBytesControlBytesToo) {
    screen::reset();
    // The length is needed because the text ends in a zero byte, which would otherwise be cut off.
    const std::string bytes("\x84\xB3\x01\x07\x08\x0A\x0D\x00", 8);
    screen::put_glyphs(bytes);
    EXPECT_EQ(row_text(1), bytes);
    EXPECT_EQ(screen::cursor_column(), 9);
    // Byte 7 written as a glyph rings nothing; only put_control counts a bell.
    EXPECT_EQ(screen::take_bells(), 0);
}

TEST(NormalScreen, EveryCellIsLightGreyOnBlack) {
    screen::reset();
    // Leaves cells that were written, cleared and never touched, and all must have the same
    // attribute.
    put("Zu wenig Speicher !\n\fX");
    for (int row = 1; row <= platform::console::screen_rows; ++row)
        for (int column = 1; column <= platform::console::screen_columns; ++column)
            ASSERT_EQ(screen::cell(column, row).attribute, 0x07) << column << "," << row;
}

TEST(NormalScreen, TheBottomLineScrollsUp) {
    screen::reset();
    std::string text;
    for (int line = 1; line <= 26; ++line) text += "line " + std::to_string(line) + "\n";
    put(text);
    EXPECT_EQ(row_text(1), "line 3");
    EXPECT_EQ(row_text(23), "line 25");
    EXPECT_EQ(row_text(24), "line 26");
    EXPECT_EQ(row_text(25), "");
    EXPECT_EQ(screen::cursor_row(), 25);
}

TEST(NormalScreen, BellsAreCountedOnce) {
    screen::reset();
    // Clearing the screen must not drop bells that have not been taken yet.
    put("\a\a\f");
    EXPECT_EQ(screen::take_bells(), 2);
    EXPECT_EQ(screen::take_bells(), 0);
    EXPECT_EQ(row_text(1), "");
}
