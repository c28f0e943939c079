// One page of the text in rows 2 to 24, and the position in the status field.
#pragma once
#include <string_view>

#include "platform/bytes.h"

namespace viewer {

constexpr int status_column = 65;
// How many bytes of a line a row shows.
constexpr int line_bytes_per_row = 79;

// Where the view is, and what the page on the screen shows.
struct ViewPosition {
    int top_line = 1;     // the line in the first text row
    int first_column = 1; // the position within every line shown in column 1
    // Nothing has been drawn yet; otherwise the position the page shows.
    bool nothing_drawn = true;
    int shown_top_line = 0;
    int shown_first_column = 0;
};

// True when the page shows another position than the view's, or none yet.
bool page_out_of_date(const ViewPosition& position);

// Draws the lines of the view's page from its first column on, each row cleared before its
// line goes in (a row past the text's end filled with blanks), then the status. The shown
// fields still hold what the screen showed before: the console is told how far the text
// moved from there.
void draw_page(const ViewPosition& position);

// The shown fields take the view's position: the page now shows it.
void mark_drawn(ViewPosition& position);

// The decimal digits of value, with "0" in front up to min_width bytes; never cut.
platform::ByteString pad_number(int value, int min_width);

} // namespace viewer
