// The cheapest way to move the terminal's cursor, by the bytes each way costs.
#pragma once

#include "platform/posix/capabilities.h"

namespace platform::posix::cursor_moves {

// Where the terminal's cursor is; a column or row below 1 means not known.
struct Cursor {
    int column;
    int row;
    bool wrap_pending; // just wrote the last column: only CR or an absolute move is safe
};

struct Rules {
    bool line_feed_scrolls;      // an LF from the cursor's row would scroll (bottom margin)
    bool line_feed_keeps_column; // output is raw: LF moves straight down
    int own_address_cost;        // bytes of the terminal's own cup where it is not the ANSI form
};

enum class Kind { stay, address, home, column, row, forward, back, carriage_return, next_line, line_feed };

struct Move {
    Kind kind;
    int cost; // bytes
};

// The cheapest move from the cursor to (column, row), both counted from 1.
Move cheapest(Cursor from, int column, int row, const capabilities::Profile& profile, const Rules& rules);

// The bytes of CSI with the parameters that are not negative and a final byte; a count of 1
// is left out, being the default.
int sequence_length(int first, int second = -1);

} // namespace platform::posix::cursor_moves
