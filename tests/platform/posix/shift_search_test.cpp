/*
 * Checks best_shift() on small lists of row values, one call per table line, with the case's name
 * shown on a failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/posix/shift_search.h"

namespace shift_search = platform::posix::shift_search;

TEST(ShiftSearch, FindsHowFarTheRowsMoved) {
    const struct {
        const char* name;
        std::vector<std::uint64_t> wanted, shown;
        // A shift of s means wanted[i] equals shown[i + s]: in "three up", 4, 5 and 6 move from
        // index 3 to index 0, giving 3. Those three matches pass with a gain of 2, while the two
        // matches of "a gain too small" do not.
        int longest, gain, shift;
    } cases[] = {
        {"unchanged", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, 5, 2, 0},
        {"one up (Down)", {2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6}, 5, 2, 1},
        {"one down (Up)", {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}, 5, 2, -1},
        {"three up", {4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6}, 5, 2, 3},
        {"beyond the longest shift", {4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6}, 2, 0, 0},
        {"a gain too small", {5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6}, 5, 2, 0},
        {"everything new", {7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6}, 5, 0, 0},
        {"moved, one row changed too", {2, 3, 0, 5, 6, 7}, {1, 2, 3, 4, 5, 6}, 5, 2, 1},
    };
    for (const auto& c : cases) {
        const int count = static_cast<int>(c.wanted.size());
        EXPECT_EQ(shift_search::best_shift(c.wanted.data(), c.shown.data(), count, c.longest, c.gain), c.shift)
            << c.name;
    }
}
