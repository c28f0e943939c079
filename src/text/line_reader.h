// The loader's text reading on top of the file's byte reads, through one
// 4096-byte buffer: CR and CR LF end a line, Ctrl+Z ends the text.
#pragma once
#include <cstddef>
#include <string_view>

namespace text::reader {

constexpr std::size_t buffer_size = 4096;
constexpr std::size_t longest_line = 255;
constexpr char carriage_return = 0x0D;
constexpr char line_feed = 0x0A;
constexpr char end_of_text = 0x1A; // Ctrl+Z

// Forgets any buffered bytes; call after the file is opened.
void forget_buffer();

// True when the next byte is Ctrl+Z or no byte is left. After a failed read it is
// false, so that the next line read reports the failure through the file status.
bool at_end_of_text();

// Reads a line and skips to the start of the next. The line is the bytes up to the
// next CR or Ctrl+Z or the end, at most 255 of them; the skip consumes up to and
// including that CR, and an LF right after it. The view stays valid until the next
// call into the reader.
std::string_view take_line();

// Bytes after the end of the buffered text that may be read, for searches a block of bytes
// at a time; their values mean nothing.
constexpr std::size_t readable_past_end = 32;

// The buffered text from the next byte on: up to the first Ctrl+Z read (text_end) and up
// to the last byte read (end). Its lines may be taken straight from there; `consumed`
// then says where the next line starts. Valid until the next call into the reader.
struct Buffered {
    const char* from;
    const char* text_end;
    const char* end;
};
Buffered buffered();
void consumed(const char* next_line);

} // namespace text::reader
