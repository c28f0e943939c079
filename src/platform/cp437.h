// Code page 437: the glyph each byte shows as, and the way back from UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace platform::cp437 {

// The UTF-8 form of the glyph a byte shows as on the PC screen (0x00 as a blank).
std::string_view glyph(unsigned char byte);
// The most bytes a glyph's UTF-8 form takes.
constexpr std::size_t longest_glyph = 3;
// Writes glyph(byte) at out, which has room for longest_glyph bytes; returns the end of it.
char* put_glyph(char* out, unsigned char byte);
// The same glyph as its Unicode code point.
char32_t code_point(unsigned char byte);
// The byte whose glyph is the character c; "?" when code page 437 has none.
char byte_for(char32_t c);

// Decodes the UTF-8 character at text[at]; returns its length, 0 when it is malformed
// (an overlong form, a surrogate, past U+10FFFF or cut short).
std::size_t utf8_character(std::string_view text, std::size_t at, char32_t& c);

// The CP437 form of UTF-8 text: each character that has a CP437 code becomes that
// byte, any other character or invalid byte becomes "?"; cut at 255 bytes.
ByteString from_utf8(std::string_view text);
// The same without the cut: for a path, whose tail matters most.
std::string whole_from_utf8(std::string_view text);
// The same into out; returns the bytes written, at most capacity.
std::size_t from_utf8(std::string_view text, char* out, std::size_t capacity);

} // namespace platform::cp437
