// The key loop: moves through the text until ESC.
#pragma once
#include <string_view>

namespace viewer {

constexpr int last_first_column = 160;
constexpr int wide_step = 10;

// The view position; the shown fields hold what was last drawn.
struct ViewPosition {
    int top_line = 1;
    int first_column = 1;
    int shown_top_line = 65535;
    int shown_first_column = 255;
};

// Applies an extended key code to the position; next_line is the store's.
void apply_key(ViewPosition& position, unsigned char code, int next_line, int page_rows);

// Draws the frame, with the file's full path (CP437) in the title, and the pages
// until the user presses ESC.
void browse(std::string_view full_path);

} // namespace viewer
