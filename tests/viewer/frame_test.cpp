/*
 * Checks the viewer's drawing helpers by writing to the console and reading its cells back, and
 * the text helpers shorten_path() and pad_number() by their results alone. The console is shared
 * by the tests, so each one that draws resets it first. Columns and rows count from 1 on a screen
 * of 80 by 25.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "viewer/frame.h"
#include "viewer/page.h"

namespace console = platform::console;

// A path over the limit keeps its end behind "/...": the letter's 36 characters become 4 + 25 =
// 29, one under the limit of 30. A path of exactly 30 stays whole.
TEST(Frame, ShortenPath) {
    const struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {"/tmp/a.txt", "/tmp/a.txt"},
        {std::string(30, 'p'), std::string(30, 'p')},
        {"/home/user/projects/texts/letter.txt", "/...projects/texts/letter.txt"},
        {std::string("/").append(200, 'd').append("/end-of-the-path-name.txt"), "/.../end-of-the-path-name.txt"},
    };
    for (const auto& c : cases) {
        const auto shown = viewer::shorten_path(c.path, 30);
        EXPECT_EQ(shown.view(), c.shown) << c.path;
        EXPECT_LE(shown.length, 30);
    }
    EXPECT_EQ(viewer::shorten_path(std::string(31, 'x'), 30).length, 29);
}

// The title is centred in the 68 columns from 10 to 77, rounding to the left: length 29 leaves 39
// free, so it starts at 10 + 19 = 29. Longer titles are cut to 68.
TEST(Frame, WriteCentredPlacesTheTitle) {
    const struct {
        int length;
        int first_column;
    } cases[] = {{29, 29}, {12, 38}, {1, 43}, {0, 0}, {30, 29}, {68, 10}, {69, 10}, {100, 10}};
    for (const auto& c : cases) {
        console::reset(true);
        viewer::write_centred(9, 80, 1, std::string(static_cast<std::size_t>(c.length), '#'), 0x30);
        int first = 0, count = 0;
        for (int column = 1; column <= 80; ++column)
            if (console::cell(column, 1).byte == '#') {
                if (first == 0) first = column;
                ++count;
            }
        EXPECT_EQ(first, c.first_column) << c.length; // 0 when nothing is written
        EXPECT_EQ(count, c.length < 69 ? c.length : 68) << c.length;
        EXPECT_LE(first + count - 1, 77) << c.length;
    }
}

TEST(Frame, WriteAtClearsTheRestOfTheRowAndFillAtDoesNot) {
    console::reset(true);
    // fill_at() takes the row before the column, console::cell() the column first. 79 bytes end
    // one cell before the edge, so cell 80 shows that nothing was cleared.
    viewer::fill_at(79, 'x', 2, 1, 0x1F);
    EXPECT_EQ(console::cell(79, 2), (console::Cell{'x', 0x1F}));
    EXPECT_EQ(console::cell(80, 2), (console::Cell{' ', 0x07}));
    viewer::write_at("ab", 2, 10, 0x30);
    EXPECT_EQ(console::cell(9, 2), (console::Cell{'x', 0x1F}));
    EXPECT_EQ(console::cell(10, 2), (console::Cell{'a', 0x30}));
    EXPECT_EQ(console::cell(12, 2), (console::Cell{' ', 0x30}));
    EXPECT_EQ(console::cell(80, 2), (console::Cell{' ', 0x30}));
}

namespace {

// Bells are part of the state because a byte 7 may change no cell at all.
struct ConsoleState {
    std::vector<console::Cell> cells;
    int column, row, bells;
    bool operator==(const ConsoleState&) const = default;
};

ConsoleState console_state() {
    ConsoleState state{{}, console::cursor_column(), console::cursor_row(), console::take_bells()};
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) state.cells.push_back(console::cell(column, row));
    return state;
}

} // namespace

// A fill is write_text of the run: a console control in it is carried out, every other byte
// shows. Near the bottom, so that line feeds scroll.
TEST(Frame, FillAtActsAsWriteTextForEveryByte) {
    for (const unsigned char byte : {7, 8, 9, 10, 13, 26, 32, 0xB3}) {
        console::reset(true);
        // Gives the scrolling some text to move, so that a missing or extra scroll shows in the
        // cells.
        console::write_text("abc");
        viewer::fill_at(4, static_cast<char>(byte), 24, 3, 0x1F);
        const ConsoleState filled = console_state();
        console::reset(true);
        console::write_text("abc");
        console::set_attribute(0x1F);
        console::move_cursor(3, 24);
        console::write_text(std::string(4, static_cast<char>(byte)));
        EXPECT_TRUE(filled == console_state()) << "byte " << static_cast<int>(byte);
    }
}

TEST(Page, PadNumber) {
    const struct {
        int value, width;
        const char* text;
    } cases[] = {{1, 5, "00001"}, {0, 5, "00000"}, {14999, 5, "14999"}, {123456, 5, "123456"}, {7, 3, "007"}, {160, 3, "160"}, {5, 0, "5"}};
    // The width is a minimum: 123456 at width 5 keeps its six digits.
    for (const auto& c : cases) EXPECT_EQ(viewer::pad_number(c.value, c.width).view(), c.text);
}
