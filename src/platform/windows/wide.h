// UTF-8, the form of every name inside the program, and UTF-16, the form of the Windows API.
#pragma once
#include <string>
#include <string_view>

namespace platform::windows::wide {

// Invalid bytes become U+FFFD.
std::wstring from_utf8(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view text);

} // namespace platform::windows::wide
