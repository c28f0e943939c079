// The one output buffer of a terminal backend: everything for the terminal is
// collected here and written with one write per frame.
#pragma once
#include <cstddef>
#include <string_view>

namespace platform::posix::output {

// Room for the worst frame: 2000 cells each with a colour change, a move and a 3-byte glyph.
constexpr std::size_t capacity = 65536;

// Adds bytes to what the next flush writes; more than the buffer holds goes out at once.
void append_bytes(std::string_view bytes);
void append_char(char c);
// Room for size bytes (at most capacity) after those collected, for the caller to write into;
// appended() then takes those up to end.
char* room(std::size_t size);
void appended(const char* end);

// Writes what was collected to standard output, at once; returns the bytes written.
std::size_t flush();

// Drops what was collected (tests).
void discard();
// The bytes collected and not yet written (tests).
std::string_view contents();

} // namespace platform::posix::output
