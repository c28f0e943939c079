// The picture on the page's canvas: the cells it shows, as RGBA pixels, and which of
// them changed at the last update. It shows the program's full screen while that is
// entered, else the normal console. Pure, so that it is tested everywhere; the
// renderer hands the changed pixels to the canvas.
#pragma once
#include <cstdint>

#include "platform/console.h"

namespace platform::web::display {

// A run of changed cells in one row: columns first to last, counted from 1.
struct Span {
    int row;
    int first_column;
    int last_column;
};

// Which screen the canvas shows: the full screen (the console's cell buffer) or the
// normal console (the normal screen).
void show_full_screen(bool full_screen);
bool full_screen_shown();

// Draws the cells that differ from what the canvas shows; returns how many, and
// notes them as spans, at most one per row.
int update();

// The next update draws every cell.
void invalidate();

const std::uint8_t* pixels();
// The cell the canvas shows at (column, row), as of the last update.
console::Cell shown_cell(int column, int row);
int span_count();
Span span(int index);

// Nothing shown: the next update draws every cell of the normal console.
void reset();

} // namespace platform::web::display
