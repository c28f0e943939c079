#include "text/line_reader.h"

#include <cstring>

#include "platform/files.h"

namespace text::reader {
namespace {

struct Buffer {
    char bytes[buffer_size];
    std::size_t position = 0;
    std::size_t length = 0;
    bool ended = false;  // the file has no more bytes
    bool failed = false; // a read failed; the file status says so
};

Buffer buffer;

// True when a byte is waiting at buffer.position.
bool fill() {
    if (buffer.position < buffer.length) return true;
    if (buffer.ended || buffer.failed) return false;
    buffer.position = 0;
    const long count = platform::files::read_bytes(buffer.bytes, buffer_size);
    buffer.length = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (count > 0) return true;
    // A failure leaves the file status set for the loader to read.
    if (count < 0) buffer.failed = true;
    else buffer.ended = true;
    return false;
}

bool ends_line(char c) { return c == carriage_return || c == end_of_text; }

// The first CR or Ctrl+Z in [from, end), or end; memchr keeps a long skip at memory speed.
const char* first_line_end(const char* from, const char* end) {
    const auto length = static_cast<std::size_t>(end - from);
    const char* cr = static_cast<const char*>(std::memchr(from, carriage_return, length));
    const char* limit = cr != nullptr ? cr : end;
    const char* eot = static_cast<const char*>(std::memchr(from, end_of_text, static_cast<std::size_t>(limit - from)));
    return eot != nullptr ? eot : limit;
}

} // namespace

void start() { buffer = Buffer{}; }

bool at_end_of_text() {
    if (!fill()) return !buffer.failed;
    return buffer.bytes[buffer.position] == end_of_text;
}

platform::ByteString read_line() {
    platform::ByteString line;
    while (line.length < platform::max_string_length && fill()) {
        const char c = buffer.bytes[buffer.position];
        if (ends_line(c)) break;
        line.bytes[line.length++] = c;
        ++buffer.position;
    }
    return line;
}

void skip_to_next_line() {
    while (fill()) {
        const char* p = first_line_end(buffer.bytes + buffer.position, buffer.bytes + buffer.length);
        const char* end = buffer.bytes + buffer.length;
        buffer.position = static_cast<std::size_t>(p - buffer.bytes);
        if (p == end) continue;
        if (*p == end_of_text) return;
        ++buffer.position; // the CR
        if (fill() && buffer.bytes[buffer.position] == line_feed) ++buffer.position;
        return;
    }
}

} // namespace text::reader
