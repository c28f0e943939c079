// The key loop: moves through the text until ESC.
#pragma once
#include <string_view>

#include "viewer/page.h"

namespace viewer {

constexpr int last_first_column = 160;
constexpr int wide_step = 10;
// While keys keep waiting, the page is drawn and shown after this many of them all the
// same, so that a held key shows its progress. A burst as large as a paste costs one frame.
constexpr int most_keys_per_frame = 256;

// Applies an extended key code to the position; next_line is the store's.
void apply_key(ViewPosition& position, unsigned char code, int next_line);

// Draws the frame, with the file's full path (CP437) in the title, and the pages
// until the user presses ESC.
void browse(std::string_view full_path);

} // namespace viewer
