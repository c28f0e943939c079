// One page of the text in rows 2 to 24, and the position in the status field.
#pragma once
#include <string_view>

#include "platform/bytes.h"

namespace viewer {

constexpr int status_column = 65;
// How many bytes of a line a row shows.
constexpr int shown_columns = 79;

// Draws lines top_line to top_line + page_rows() from first_column on, then the status.
void draw_page(int top_line, int first_column);

// The decimal digits of value, with "0" in front up to min_width bytes; never cut.
platform::ByteString pad_number(int value, int min_width);

} // namespace viewer
