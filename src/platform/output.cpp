/*
 * Collects output in one fixed buffer and hands it to the backend when the next piece would not
 * fit or flush() is called. The append functions share that buffer, so bytes leave in the order
 * they were appended.
 */
#include "platform/output.h"

#include "platform/bytes.h"
#include "platform/escapes.h"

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

void append_bytes(std::string_view bytes) {
    make_room(bytes.size());
    // make_room() has already emptied the buffer for a run this long, so writing it directly keeps
    // the order.
    if (bytes.size() > capacity) {
        backend::write(bytes.data(), bytes.size());
        return;
    }
    for (char c : bytes) buffer.bytes[buffer.length++] = c;
}

void append_char(char c) {
    make_room(1);
    buffer.bytes[buffer.length++] = c;
}

void append_number(int value) {
    char digits[10];
    const int count = decimal(value < 0 ? 0 : static_cast<unsigned>(value), digits);
    append_bytes({digits, static_cast<std::size_t>(count)});
}

// A negative parameter is left out: 'H' with 5 and 10 ends in "5;10H", with 5 and -1 in "5H".
void append_sequence(char final_byte, int first, int second) {
    append_bytes(escapes::control_sequence);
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
    if (length > 0) backend::write(buffer.bytes, length);
    return length;
}

void discard() { buffer.length = 0; }

std::string_view contents() { return {buffer.bytes, buffer.length}; }

} // namespace platform::output
