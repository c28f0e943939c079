#include "text/line_reader.h"

#include <cstring>

#include "platform/files.h"
#include "platform/read_ahead.h"

namespace text::reader {
namespace {

// Each fill then gets the same bytes as a read of its own from the system would.
static_assert(platform::read_ahead::block_size % buffer_size == 0);
static_assert(platform::files::readable_past_end >= readable_past_end);

// What the buffer holds before its first fill.
constexpr char no_bytes[readable_past_end] = {};

// A fill's bytes, left where the file service read them.
struct Buffer {
    const char* bytes = no_bytes;
    std::size_t position = 0;
    std::size_t length = 0;
    std::size_t text_end = 0; // the first Ctrl+Z of the bytes read, or length
    bool ended = false;       // the file has no more bytes
    bool failed = false;      // a read failed; the file status says so
};

Buffer buffer;

// A line that the next fill would overwrite: one that goes on past the buffer's end,
// or whose CR is its last byte.
struct HeldLine {
    char bytes[longest_line];
    std::size_t length = 0;
};

constinit HeldLine held{};

bool refill();

// True when a byte is waiting at buffer.position.
inline bool fill() { return buffer.position < buffer.length || refill(); }

bool refill() {
    if (buffer.ended || buffer.failed) return false;
    buffer.position = 0;
    const platform::files::ReadBytes read = platform::files::read_bytes(buffer_size);
    const long count = read.count;
    buffer.bytes = read.bytes;
    buffer.length = count > 0 ? static_cast<std::size_t>(count) : 0;
    // Looking for Ctrl+Z once per fill leaves one search per line, for the CR.
    const void* eot = std::memchr(buffer.bytes, end_of_text, buffer.length);
    buffer.text_end = eot != nullptr ? static_cast<std::size_t>(static_cast<const char*>(eot) - buffer.bytes)
                                     : buffer.length;
    if (count > 0) return true;
    // A failure leaves the file status set for the loader to read.
    if (count < 0) buffer.failed = true;
    else buffer.ended = true;
    return false;
}

// The first CR or Ctrl+Z from `from` on, or the end of the bytes read.
const char* line_end(const char* from) {
    const char* text_end = buffer.bytes + buffer.text_end;
    const void* cr = std::memchr(from, carriage_return, static_cast<std::size_t>(text_end - from));
    return cr != nullptr ? static_cast<const char*>(cr) : text_end;
}

std::string_view shortened(const char* from, const char* stop) {
    const auto length = static_cast<std::size_t>(stop - from);
    return {from, length < longest_line ? length : longest_line};
}

void hold(std::string_view part) {
    const std::size_t room = longest_line - held.length;
    const std::size_t count = part.size() < room ? part.size() : room;
    std::memcpy(held.bytes + held.length, part.data(), count);
    held.length += count;
}

// Past the CR at buffer.position, and an LF right after it.
void skip_line_end() {
    ++buffer.position;
    if (fill() && buffer.bytes[buffer.position] == line_feed) ++buffer.position;
}

// The rest of a line that fills the buffer to its end: it is held, and read on
// through the next fills.
std::string_view take_held_line(std::string_view start) {
    held.length = 0;
    hold(start);
    buffer.position = buffer.length;
    while (fill()) {
        const char* from = buffer.bytes + buffer.position;
        const char* stop = line_end(from);
        hold({from, static_cast<std::size_t>(stop - from)});
        buffer.position = static_cast<std::size_t>(stop - buffer.bytes);
        if (buffer.position == buffer.length) continue;
        if (*stop == carriage_return) skip_line_end();
        break;
    }
    return {held.bytes, held.length};
}

} // namespace

void forget_buffer() {
    buffer = Buffer{};
    held.length = 0;
}

bool at_end_of_text() {
    if (!fill()) return !buffer.failed;
    return buffer.position == buffer.text_end;
}

Buffered buffered() {
    return {buffer.bytes + buffer.position, buffer.bytes + buffer.text_end, buffer.bytes + buffer.length};
}

void consumed(const char* next_line) { buffer.position = static_cast<std::size_t>(next_line - buffer.bytes); }

std::string_view take_line() {
    if (!fill()) return {};
    const char* from = buffer.bytes + buffer.position;
    const char* end = buffer.bytes + buffer.length;
    const char* stop = line_end(from);
    const std::string_view line = shortened(from, stop);
    if (stop == end) return take_held_line(line);
    buffer.position = static_cast<std::size_t>(stop - buffer.bytes);
    if (*stop == end_of_text) return line; // left for at_end_of_text
    // Most lines end here, their CR and the byte after it in the buffer.
    if (stop + 1 < end) {
        buffer.position += stop[1] == line_feed ? 2 : 1;
        return line;
    }
    held.length = 0;
    hold(line);
    skip_line_end();
    return {held.bytes, held.length};
}

} // namespace text::reader
