// The screen the canvas shows as text, for the page's copy of it that screen readers
// read and users select and copy. Pure, so that it is tested everywhere.
#pragma once
#include <string_view>

namespace platform::web::screen_text {

// The 25 rows as of the display's last update, as the UTF-8 of their glyphs, each row
// without its trailing blanks and ended by a line feed; a zero byte follows. Valid until the next call.
std::string_view rows();

} // namespace platform::web::screen_text
