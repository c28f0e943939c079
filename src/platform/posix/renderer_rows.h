// The per-cell diff of one row: writes the cells that differ from what the terminal
// shows, erases long blank runs, and rewrites a few right cells where that is shorter
// than moving past them. Namespace posix::row_diff, defined in renderer_rows.cpp.
#pragma once

#include "platform/posix/renderer_front.h"

namespace platform::posix::row_diff {

// Whether the terminal shows the screen row as the console holds it.
bool row_is_right(const Front& front, int row);

// Brings one screen row up to date.
void paint_row(Front& front, int row);

} // namespace platform::posix::row_diff
