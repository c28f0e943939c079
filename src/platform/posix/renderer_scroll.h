// The terminal's own scrolling and shifting, used where it saves output over painting
// the rows cell by cell: the text rows moved up or down in the scroll region, a row moved
// sideways, the rows at the region's bottom blanked at once. Each edit is applied to the
// front buffer as the terminal applies it; the row diff then paints what is still wrong.
#pragma once

namespace platform::renderer::scrolling {

// Moves the text rows with the terminal's own scrolling when that saves output.
void scroll_text_rows();

// Blanks the rows at the bottom of the region that must all become blank, in one
// delete-lines: the page after End, or the end of a short text.
void blank_region_tail();

// Moves one changed row sideways with the terminal's delete or insert of characters
// when that saves output.
void shift_row_sideways(int row);

} // namespace platform::renderer::scrolling
