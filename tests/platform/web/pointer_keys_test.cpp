#include <gtest/gtest.h>

#include <string>

#include "platform/web/pointer_keys.h"

#include "../key_text.h"

namespace pk = platform::web::pointer_keys;
namespace keys = platform::keys;

namespace {

struct PointerKeys : ::testing::Test {
    void SetUp() override { pk::reset(); }
};

// The key bar as the viewer draws it in row 25, status field included.
const std::string key_bar = std::string(" ESC \xB3 \x18\x19\x1A\x1B \xB3 Bild\x18\x19 \xB3 Pos1/Ende") +
                            std::string(32, ' ') + "Zl:00001 Sp:001 ";

// "x48" for an extended code, "1B" for a character, "-" for no key.
std::string tap(int column) {
    keys::Key key{};
    return testing_support::key_text(pk::tapped_key(key_bar, column, key), key);
}

} // namespace

TEST_F(PointerKeys, EveryCellOfTheKeyBarNamesItsLabelsKeyOrNone) {
    ASSERT_EQ(key_bar.size(), 80u);
    // Column by column: " ESC | ↑↓→← | Bild↑↓ | Pos1/Ende", then the status field.
    const std::string expected[] = {
        "-",   "1B",  "1B",  "1B",  "-",   "-",   "-",   "x48", "x50", "x4D", "x4B", "-",   "-",   "-",
        "-",   "-",   "-",   "-",   "x49", "x51", "-",   "-",   "-",   "x47", "x47", "x47", "x47", "-",
        "x4F", "x4F", "x4F", "x4F",
    };
    int column = 1;
    for (const std::string& key : expected) {
        EXPECT_EQ(tap(column), key) << "column " << column;
        ++column;
    }
    for (; column <= 80; ++column) EXPECT_EQ(tap(column), "-") << "column " << column;
    EXPECT_EQ(tap(0), "-");
    EXPECT_EQ(tap(81), "-");
}

TEST_F(PointerKeys, ARowWithoutTheLabelsHasNoKeys) {
    const std::string blank(80, ' ');
    keys::Key key{};
    for (int column = 1; column <= 80; ++column) EXPECT_FALSE(pk::tapped_key(blank, column, key));
}

TEST_F(PointerKeys, PointsToCells) {
    const struct {
        double x, y, width, height;
        bool inside;
        int column, row;
    } cases[] = {
        {0, 0, 720, 400, true, 1, 1},
        {8.99, 15.99, 720, 400, true, 1, 1},
        {9, 16, 720, 400, true, 2, 2},
        {719.9, 399.9, 720, 400, true, 80, 25},
        {360, 392, 360, 400, false, 0, 0},       // right of a half-size screen
        {359.9, 199.9, 360, 200, true, 80, 25},  // a screen scaled down to half
        {27.1, 190, 351, 195, true, 7, 25},      // a phone's screen: 4.39 CSS px a column
        {-0.1, 10, 720, 400, false, 0, 0},
        {10, 400, 720, 400, false, 0, 0},
        {10, 10, 0, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        int column = 0, row = 0;
        EXPECT_EQ(pk::cell_at(c.x, c.y, c.width, c.height, column, row), c.inside) << c.x << "," << c.y;
        if (!c.inside) continue;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
}

TEST_F(PointerKeys, ADragMovesTheTextWithTheFingerOneCellAtATime) {
    // Cells of 9x16 CSS pixels; each step is one pointer move, the remainders carried on.
    const struct {
        double dx, dy;
        pk::Motion motion;
    } steps[] = {
        {0, -15, {0, 0}},  // not yet a cell
        {0, -1, {1, 0}},   // the finger went up 16 px: one Down
        {0, -40, {2, 0}},  // 2.5 cells: two, half a cell kept
        {0, -8, {1, 0}},   // with the kept half: one more
        {0, 16, {-1, 0}},  // down: Up
        {-9, 0, {0, 1}},   // left: Left, as the text moves left
        {-4, 0, {0, 0}},
        {13, 0, {0, -1}},  // right, back past the kept part: Right
        {-18, -32, {2, 2}},
    };
    pk::start_drag();
    for (const auto& s : steps) EXPECT_EQ(pk::drag_by(s.dx, s.dy, 9, 16), s.motion) << s.dx << "," << s.dy;
}

TEST_F(PointerKeys, ANewDragDropsWhatTheLastLeftAndCellsScale) {
    pk::start_drag();
    EXPECT_EQ(pk::drag_by(0, -30, 9, 16), (pk::Motion{1, 0}));
    pk::start_drag(); // the 14 px left over are gone
    EXPECT_EQ(pk::drag_by(0, -2, 9, 16), (pk::Motion{0, 0}));
    // At scale 2 a line is 32 CSS px; on a phone's screen scaled down, under 9.
    pk::start_drag();
    EXPECT_EQ(pk::drag_by(0, -31, 18, 32), (pk::Motion{0, 0}));
    EXPECT_EQ(pk::drag_by(0, -1, 18, 32), (pk::Motion{1, 0}));
    pk::start_drag();
    EXPECT_EQ(pk::drag_by(-22, -88, 4.4, 7.8), (pk::Motion{11, 5}));
    EXPECT_EQ(pk::drag_by(0, 0, 0, 0), (pk::Motion{0, 0})); // no screen
}

TEST_F(PointerKeys, WheelNotchesMoveThreeLinesOrColumns) {
    using U = pk::WheelUnit;
    const struct {
        double dx, dy;
        U unit;
        bool shift;
        pk::Motion motion;
    } turns[] = {
        {0, 100, U::pixels, false, {3, 0}},   // a notch down: three Down
        {0, -200, U::pixels, false, {-6, 0}}, // two up
        {0, 50, U::pixels, false, {1, 0}},    // half a notch: 1.5 lines, half a line kept
        {0, 50, U::pixels, false, {2, 0}},    // the other half with it
        {0, 20, U::pixels, false, {0, 0}},    // 0.6 of a line kept
        {0, 20, U::pixels, false, {1, 0}},
        {0, 3, U::lines, false, {3, 0}},      // lines: one a line
        {0, -1, U::lines, false, {-1, 0}},   // the other way: the kept part is dropped
        {0, 1, U::pages, false, {3, 0}},      // a page as a notch
        {100, 0, U::pixels, false, {0, 3}},   // towards the right: Left, as the text moves left
        {-3, 0, U::lines, false, {0, -3}},
        {0, 100, U::pixels, true, {0, 3}},    // Shift turns the wheel sideways
        {0, -3, U::lines, true, {0, -3}},
        {100, 0, U::pixels, true, {0, 3}},    // Shift reported as sideways already
        {100, 100, U::pixels, false, {3, 3}},
    };
    for (const auto& t : turns)
        EXPECT_EQ(pk::wheel_by(t.dx, t.dy, t.unit, t.shift), t.motion)
            << t.dx << "," << t.dy << " unit " << static_cast<int>(t.unit) << (t.shift ? " shift" : "");
}

TEST_F(PointerKeys, TheWheelKeepsPartsOfANotchApartFromTheDrag) {
    EXPECT_EQ(pk::wheel_by(0, 30, pk::WheelUnit::pixels, false), (pk::Motion{0, 0})); // 0.9 of a line
    pk::start_drag();
    EXPECT_EQ(pk::drag_by(0, -8, 9, 16), (pk::Motion{0, 0}));
    EXPECT_EQ(pk::wheel_by(0, 4, pk::WheelUnit::pixels, false), (pk::Motion{1, 0}));
    EXPECT_EQ(pk::drag_by(0, -8, 9, 16), (pk::Motion{1, 0}));
    pk::reset();
    EXPECT_EQ(pk::wheel_by(0, 30, pk::WheelUnit::pixels, false), (pk::Motion{0, 0}));
}
