/*
 * Checks which cursor movement is picked for a given start, target, terminal profile and set of
 * rules, and what it costs in bytes. One table runs through the cheapest-move choice, a second
 * test replaces the ANSI addressing with a terminal's own, and the last pins the length arithmetic
 * those costs rest on.
 */
#include <gtest/gtest.h>

#include "platform/posix/cursor_moves.h"

namespace cursor_moves = platform::posix::cursor_moves;
namespace capabilities = platform::posix::capabilities;
using cursor_moves::Kind;

namespace {

constexpr int unknown = -1;

// Clears the absolute column and row moves too, so that a move along a row has to fall back on
// full cursor addressing.
capabilities::Profile without_relative_moves() {
    capabilities::Profile p = capabilities::built_in_xterm();
    p.column_address = p.row_address = p.cursor_forward = p.cursor_back = false;
    return p;
}

} // namespace

TEST(CursorMoves, TheCheapestMove) {
    const capabilities::Profile xterm = capabilities::built_in_xterm();
    const capabilities::Profile plain = without_relative_moves();
    const cursor_moves::Rules raw{false, true, 0};
    // Differs from raw in the second flag alone: a line feed no longer keeps the column, so
    // straight down costs 4 (ESC [ 8 d) instead of 1.
    const cursor_moves::Rules cooked{false, false, 0};
    // The first flag rules out the line feed, which would scroll at the margin; row 25 is then
    // addressed with ESC [ 25 H, 5 bytes, though CR LF takes 2.
    const cursor_moves::Rules at_bottom_margin{true, true, 0};
    const struct {
        const char* name;
        cursor_moves::Cursor from;
        int column, row;
        const capabilities::Profile& profile;
        cursor_moves::Rules rules;
        Kind kind;
        // Bytes sent: column 10, row 12 is ESC [ 12;10 H, so 8; from column 2 to 80 is ESC [ 78 C,
        // so 5.
        int cost;
    } cases[] = {
        {"already there", {5, 5, false}, 5, 5, xterm, raw, Kind::stay, 0},
        {"unknown: absolute", {unknown, unknown, false}, 10, 12, xterm, raw, Kind::address, 8},
        {"unknown, to the top left", {unknown, unknown, false}, 1, 1, xterm, raw, Kind::home, 3},
        {"unknown, to column 1", {unknown, unknown, false}, 1, 12, xterm, raw, Kind::address, 5},
        {"same row, column 1", {40, 7, false}, 1, 7, xterm, raw, Kind::carriage_return, 1},
        {"next row, column 1", {40, 7, false}, 1, 8, xterm, raw, Kind::next_line, 2},
        {"next row, column 1, at the bottom margin", {40, 24, false}, 1, 25, xterm, at_bottom_margin, Kind::address, 5},
        {"straight down, raw", {40, 7, false}, 40, 8, xterm, raw, Kind::line_feed, 1},
        {"straight down, cooked", {40, 7, false}, 40, 8, xterm, cooked, Kind::row, 4},
        {"one right", {10, 3, false}, 11, 3, xterm, raw, Kind::forward, 3},
        {"far right", {2, 3, false}, 80, 3, xterm, raw, Kind::forward, 5},
        {"a few left", {20, 3, false}, 15, 3, xterm, raw, Kind::back, 4},
        {"far right without relative moves", {2, 3, false}, 80, 3, plain, raw, Kind::address, 7},
        {"wrap pending: CR is safe", {80, 5, true}, 1, 5, xterm, raw, Kind::carriage_return, 1},
        {"wrap pending: CR LF is safe", {80, 5, true}, 1, 6, xterm, raw, Kind::next_line, 2},
        {"wrap pending: nothing relative", {80, 5, true}, 78, 5, xterm, raw, Kind::address, 7},
        {"wrap pending at the same cell", {80, 5, true}, 80, 5, xterm, raw, Kind::address, 7},
    };
    for (const auto& c : cases) {
        const cursor_moves::Move move = cursor_moves::cheapest(c.from, c.column, c.row, c.profile, c.rules);
        EXPECT_EQ(move.kind, c.kind) << c.name;
        EXPECT_EQ(move.cost, c.cost) << c.name;
    }
}

TEST(CursorMoves, TheTerminalsOwnAddressingCostsWhatItSays) {
    capabilities::Profile p = without_relative_moves();
    // With the ANSI form gone, even the top left is no 3-byte home: the move costs the 4 given as
    // the last rule.
    p.cursor_address = false;
    const cursor_moves::Move move = cursor_moves::cheapest({unknown, unknown, false}, 1, 1, p, {false, true, 4});
    EXPECT_EQ(move.kind, Kind::address);
    EXPECT_EQ(move.cost, 4);
}

TEST(CursorMoves, SequenceLength) {
    EXPECT_EQ(cursor_moves::sequence_length(1), 3);  // a count of 1 is the default
    EXPECT_EQ(cursor_moves::sequence_length(9), 4);
    EXPECT_EQ(cursor_moves::sequence_length(10), 5);
    EXPECT_EQ(cursor_moves::sequence_length(1, 1), 6); // CSI 1;1H
    // A negative count adds no digits, as with 1.
    EXPECT_EQ(cursor_moves::sequence_length(-1), 3);
}
