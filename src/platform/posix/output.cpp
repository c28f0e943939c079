#include "platform/posix/output.h"

#include "platform/posix/system.h"

namespace platform::posix::output {
namespace {

// The count goes first, on the page of the first bytes: a frame then touches no page
// for it alone.
struct Buffer {
    std::size_t length = 0;
    char bytes[capacity];
};

constinit Buffer buffer{};

void make_room(std::size_t size) {
    if (buffer.length + size > capacity) flush();
}

} // namespace

void append_bytes(std::string_view bytes) {
    make_room(bytes.size());
    if (bytes.size() > capacity) {
        terminal::write_all(bytes.data(), bytes.size());
        return;
    }
    for (char c : bytes) buffer.bytes[buffer.length++] = c;
}

void append_char(char c) {
    make_room(1);
    buffer.bytes[buffer.length++] = c;
}

char* room(std::size_t size) {
    make_room(size);
    return buffer.bytes + buffer.length;
}

void appended(const char* end) { buffer.length = static_cast<std::size_t>(end - buffer.bytes); }

std::size_t flush() {
    const std::size_t length = buffer.length;
    buffer.length = 0;
    if (length > 0) terminal::write_all(buffer.bytes, length);
    return length;
}

void discard() { buffer.length = 0; }

std::string_view contents() { return {buffer.bytes, buffer.length}; }

} // namespace platform::posix::output
