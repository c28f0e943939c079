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

bool refill();

// True when a byte is waiting at buffer.position.
inline bool fill() { return buffer.position < buffer.length || refill(); }

bool refill() {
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

// The first CR or Ctrl+Z in [from, end), or end; memchr keeps a long skip at memory speed.
const char* first_line_end(const char* from, const char* end) {
    const auto length = static_cast<std::size_t>(end - from);
    const char* cr = static_cast<const char*>(std::memchr(from, carriage_return, length));
    const char* limit = cr != nullptr ? cr : end;
    const char* eot = static_cast<const char*>(std::memchr(from, end_of_text, static_cast<std::size_t>(limit - from)));
    return eot != nullptr ? eot : limit;
}

} // namespace

void forget_buffer() { buffer = Buffer{}; }

bool at_end_of_text() {
    if (!fill()) return !buffer.failed;
    return buffer.bytes[buffer.position] == end_of_text;
}

void read_line(platform::ByteString& line) {
    line.length = 0;
    while (line.length < platform::max_string_length && fill()) {
        const char* from = buffer.bytes + buffer.position;
        const std::size_t room = platform::max_string_length - line.length;
        const std::size_t available = buffer.length - buffer.position;
        const char* end = first_line_end(from, from + (available < room ? available : room));
        const auto count = static_cast<std::size_t>(end - from);
        std::memcpy(line.bytes + line.length, from, count);
        line.length = static_cast<unsigned char>(line.length + count);
        buffer.position += count;
        if (count < available && count < room) return; // stopped at a CR or Ctrl+Z
    }
}

void skip_to_next_line() {
    // Most lines end where read_line stopped: at a CR.
    if (buffer.position < buffer.length && buffer.bytes[buffer.position] == carriage_return) {
        ++buffer.position;
        if (fill() && buffer.bytes[buffer.position] == line_feed) ++buffer.position;
        return;
    }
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
