#include "platform/output.h"

#include "platform/escapes.h"
#include "platform/terminal.h"

namespace platform::output {
namespace {

struct Buffer {
    char bytes[capacity];
    std::size_t length = 0;
};

Buffer buffer;

void make_room(std::size_t size) {
    if (buffer.length + size > capacity) flush();
}

} // namespace

void append(std::string_view bytes) {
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

void append_number(int value) {
    char digits[12];
    int count = 0;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do digits[count++] = static_cast<char>('0' + magnitude % 10);
    while ((magnitude /= 10) != 0);
    make_room(static_cast<std::size_t>(count) + 1);
    if (value < 0) buffer.bytes[buffer.length++] = '-';
    while (count > 0) buffer.bytes[buffer.length++] = digits[--count];
}

void append_sequence(char final_byte, int first, int second) {
    append(escapes::control_sequence);
    if (first >= 0) append_number(first);
    if (second >= 0) {
        append_char(';');
        append_number(second);
    }
    append_char(final_byte);
}

std::size_t flush() {
    const std::size_t length = buffer.length;
    buffer.length = 0;
    if (length > 0) terminal::write_all(buffer.bytes, length);
    return length;
}

std::size_t pending() { return buffer.length; }

void discard() { buffer.length = 0; }

std::string_view contents() { return {buffer.bytes, buffer.length}; }

} // namespace platform::output
