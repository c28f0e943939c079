// Code page 437: the glyph each byte shows as, and the way back from UTF-8.
#pragma once
#include <string_view>

#include "platform/bytes.h"

namespace platform::cp437 {

// The UTF-8 form of the glyph a byte shows as on the PC screen (0x00 as a blank).
std::string_view glyph(unsigned char byte);

// The CP437 form of UTF-8 text: each character that has a CP437 code becomes that
// byte, any other character or invalid byte becomes "?"; cut at 255 bytes.
ByteString from_utf8(std::string_view text);

} // namespace platform::cp437
