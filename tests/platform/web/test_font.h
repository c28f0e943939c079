// A font whose glyphs differ from one another in every row, the 9th column included,
// for the tests of the web backend's drawing.
#pragma once

#include "platform/web/cell_pixels.h"

namespace testing_font {

extern const platform::web::cell_pixels::Font& font;

} // namespace testing_font
