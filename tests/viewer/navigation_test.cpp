/*
 * Plays sequences of keys through viewer::apply_key() and checks the position after each one.
 * Nothing is loaded or drawn: the function gets a ViewPosition, a key code and a line number, so a
 * case needs only a line count and a start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "viewer/browse.h"

namespace keys = platform::keys;
using viewer::ViewPosition;

namespace {

// The key and the position expected after it, which is also where the next step starts.
struct Step {
    unsigned char key;
    int top_line;
    int first_column;
};

struct Case {
    const char* name;
    int lines;
    ViewPosition start;
    std::vector<Step> steps;
};

constexpr unsigned char down = keys::code_down, up = keys::code_up, page_down = keys::code_page_down,
                        page_up = keys::code_page_up, home = keys::code_home, end = keys::code_end,
                        left = keys::code_left, right = keys::code_right, wide_left = keys::code_control_left,
                        wide_right = keys::code_control_right;

ViewPosition at(int top_line, int first_column = 1) { return {.top_line = top_line, .first_column = first_column}; }

} // namespace

TEST(Navigation, MovesAndTheirLimits) {
    const Case cases[] = {
        {"10 lines: Up and Down at the top do nothing", 10, at(1), {{up, 1, 1}, {down, 1, 1}}},
        {"10 lines: PgDn and End give 10", 10, at(1), {{page_down, 10, 1}, {home, 1, 1}, {end, 10, 1}}},
        {"100 lines: PgDn", 100, at(1),
         {{page_down, 23, 1}, {page_down, 45, 1}, {page_down, 67, 1}, {page_down, 89, 1}, {page_down, 100, 1},
          {page_down, 100, 1}}},
        {"100 lines: Down stops at 79", 100, at(78), {{down, 79, 1}, {down, 79, 1}, {up, 78, 1}}},
        {"44 lines: PgDn lands on an empty page", 44, at(1), {{page_down, 23, 1}, {page_down, 45, 1}, {page_down, 44, 1}}},
        {"23 lines: Down once", 23, at(1), {{down, 2, 1}, {down, 2, 1}}},
        {"22 lines: Down does nothing", 22, at(1), {{down, 1, 1}}},
        {"empty text", 0, at(1), {{end, 0, 1}, {page_up, 1, 1}, {page_down, 0, 1}, {up, 0, 1}, {down, 0, 1}, {home, 1, 1}}},
        {"PgUp", 100, at(50), {{page_up, 28, 1}, {page_up, 6, 1}, {page_up, 1, 1}, {page_up, 1, 1}}},
        {"PgUp from 23 to 1", 100, at(23), {{page_up, 1, 1}}},
        {"Left grows the column up to 160", 10, at(1, 159), {{left, 1, 160}, {left, 1, 160}, {right, 1, 159}}},
        {"Right stops at 1", 10, at(1, 2), {{right, 1, 1}, {right, 1, 1}}},
        {"Ctrl+Left from 155 gives 160", 10, at(1, 155), {{wide_left, 1, 160}, {wide_left, 1, 160}}},
        {"Ctrl+Left by ten", 10, at(1, 1), {{wide_left, 1, 11}, {wide_left, 1, 21}}},
        {"Ctrl+Right from 10 and from 11 gives 1", 10, at(1, 10), {{wide_right, 1, 1}, {wide_left, 1, 11}, {wide_right, 1, 1}}},
        {"Ctrl+Right from 5", 10, at(1, 5), {{wide_right, 1, 1}}},
        {"Home resets the column", 100, at(40, 77), {{home, 1, 1}}},
        {"End keeps the column", 100, at(40, 77), {{end, 100, 77}}},
        {"unknown codes change nothing", 100, at(40, 7), {{keys::code_unknown, 40, 7}, {0x3B, 40, 7}, {27, 40, 7}}},
        {"14999 lines", 14999, at(1), {{end, 14999, 1}, {down, 14999, 1}, {up, 14998, 1}, {page_down, 14999, 1}}},
    };
    for (const Case& c : cases) {
        ViewPosition position = c.start;
        int step = 0;
        for (const Step& s : c.steps) {
            // The function takes the number after the last line, not the count: an empty text
            // passes 1, and End then gives 0.
            viewer::apply_key(position, s.key, c.lines + 1);
            EXPECT_EQ(position.top_line, s.top_line) << c.name << ", step " << step;
            EXPECT_EQ(position.first_column, s.first_column) << c.name << ", step " << step;
            ++step;
        }
    }
}
