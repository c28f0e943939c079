/*
 * Prices the ways to bring the cursor to a cell, in bytes, and picks the least. cheapest() starts
 * from an absolute address and lets consider() replace it with shorter moves that the profile, the
 * rules and the cursor's state allow. Nothing is sent here: the result names only the kind of move
 * and its cost.
 */
#include "platform/posix/cursor_moves.h"

#include "platform/posix/escapes.h"

namespace platform::posix::cursor_moves {
namespace {

int digits(int value) {
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

constexpr int final_byte_length = 1;
constexpr int separator_length = 1;
const int carriage_return_length = static_cast<int>(escapes::carriage_return.size());
const int line_feed_length = static_cast<int>(escapes::line_feed.size());

int parameter_length(int value) { return value >= 0 ? digits(value) : 0; }

// On a tie the earlier candidate stays, so the order of the calls in cheapest() matters.
void consider(Move& best, Kind kind, int cost) {
    if (cost < best.cost) best = {kind, cost};
}

} // namespace

// A first parameter of 1 is dropped only when it stands alone: (12, 40) costs 2 + 2 + 1 + 2 + 1 =
// 8 bytes, (1) costs 3.
int sequence_length(int first, int second) {
    const int shown_first = second < 0 && first == 1 ? -1 : first;
    return static_cast<int>(escapes::control_sequence.size()) + parameter_length(shown_first) +
           (second >= 0 ? separator_length + digits(second) : 0) + final_byte_length;
}

Move cheapest(Cursor from, int column, int row, const capabilities::Profile& p, const Rules& rules) {
    const bool known = from.column >= 1 && from.row >= 1;
    if (known && !from.wrap_pending && from.column == column && from.row == row) return {Kind::stay, 0};
    Move best{Kind::address, rules.own_address_cost};
    if (p.cursor_address) {
        // Column 1 is the default and goes unsent: row 5, column 1 costs 4 bytes.
        best.cost = column > 1 ? sequence_length(row, column) : sequence_length(row == 1 ? -1 : row);
        if (row == 1 && column == 1) best = {Kind::home, static_cast<int>(escapes::cursor_home.size())};
    }
    if (!known) return best;
    const bool line_feed_ok = p.line_feed_moves_down && !rules.line_feed_scrolls && row == from.row + 1;
    // Allowed even with a wrap pending, since the CR settles the column before the LF.
    if (line_feed_ok && column == 1) consider(best, Kind::next_line, carriage_return_length + line_feed_length);
    if (row == from.row && column == 1) consider(best, Kind::carriage_return, carriage_return_length);
    if (from.wrap_pending) return best; // a relative move from a pending wrap differs between terminals
    if (row == from.row) {
        if (p.cursor_forward && column > from.column) consider(best, Kind::forward, sequence_length(column - from.column));
        if (p.cursor_back && column < from.column) consider(best, Kind::back, sequence_length(from.column - column));
        if (p.column_address) consider(best, Kind::column, sequence_length(column));
    } else if (column == from.column) {
        if (p.row_address) consider(best, Kind::row, sequence_length(row));
        if (line_feed_ok && rules.line_feed_keeps_column) consider(best, Kind::line_feed, line_feed_length);
    }
    return best;
}

} // namespace platform::posix::cursor_moves
