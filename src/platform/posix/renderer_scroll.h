// The terminal's own scrolling and shifting, used where it saves output over painting
// the rows cell by cell: the text rows moved up or down in the scroll region, a row moved
// sideways, the rows at the region's bottom blanked at once. Each edit is applied to the
// front buffer as the terminal applies it; the row diff then paints what is still wrong.
// Namespace posix::scrolling, defined in renderer_scroll.cpp.
#pragma once

#include "platform/console.h"
#include "platform/posix/renderer_front.h"

namespace platform::posix::scrolling {

// Moves the text rows with the terminal's own scrolling when that saves output. The move
// the viewer noted is tried first and checked against the cells; without a note, or when
// the note does not hold, the best move is searched for.
void scroll_text_rows(Front& front, const console::TextMove& moved);

// Blanks the rows at the bottom of the region that must all become blank, in one
// delete-lines: the page after End, or the end of a short text.
void blank_region_tail(Front& front);

// Moves one changed row sideways with the terminal's delete or insert of characters
// when that saves output. Where the viewer noted its move, only the noted columns are
// tried, and only when the text moved sideways at all; else every shift is searched.
void shift_row_sideways(Front& front, int row, const console::TextMove& moved);

} // namespace platform::posix::scrolling
