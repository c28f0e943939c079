// Golden screens: what the terminal shows, cell by cell, as a small text file.
//
// The file's first line names the terminal size and the case ("screen 80x25: ..."), the
// second the cursor ("cursor: hidden" or "cursor: column,row"). Three pictures follow,
// each a heading line and one line per row between bars: the glyphs (UTF-8); each
// cell's foreground, the low hex digit of its PC attribute; and its background with the
// blink bit, the high digit. "." stands for the terminal's default colour, "?" for one
// the PC cannot show.
#pragma once
#include <string>
#include <vector>

#include "emulator.h"

namespace testing_support {

struct Picture {
    int columns = 0;
    int rows = 0;
    std::string title;                       // the case, from the first line
    std::string cursor;                      // "hidden" or "column,row"
    std::vector<std::vector<std::string>> glyphs; // [row][column], one UTF-8 character each
    std::vector<std::string> foreground;     // [row], one character per column
    std::vector<std::string> background;
};

// Reads a golden screen; false with the reason in error when the file is malformed.
bool read_picture(const std::string& path, Picture& picture, std::string& error);

// What the emulator shows now, in the same form.
Picture picture_of(const Emulator& screen, const std::string& title);

// The file text of a picture.
std::string format_picture(const Picture& picture);

bool same_picture(const Picture& a, const Picture& b);

// Both pictures side by side, rows that differ marked, and the first differing cells.
std::string side_by_side(const Picture& expected, const Picture& actual);

// The text the golden screens of viewer/screens show, and where in a temporary directory
// it lies: the title shows the last 25 bytes of its full path, so a picture holds
// wherever that directory is.
inline constexpr const char* screens_sample_path = "texte/bildschirmprobe.txt";
std::string screens_sample_text();

} // namespace testing_support
