/*
 * Builds control sequences in a fixed buffer, without allocating, and hands the finished bytes to
 * the output buffer.
 */
#include "platform/posix/escapes.h"

#include "platform/bytes.h"
#include "platform/posix/output.h"

namespace platform::posix::escapes {

// Bytes beyond the capacity are dropped, so the buffer is never overrun.
void Sequence::add(std::string_view part) {
    for (char c : part)
        if (length < capacity) bytes[length++] = c;
}

void Sequence::parameter(int value) {
    if (has_parameter) add(";");
    // Ten digits hold the largest 32-bit int, 2147483647.
    char digits[10];
    add({digits, static_cast<std::size_t>(decimal(value < 0 ? 0 : static_cast<unsigned>(value), digits))});
    has_parameter = true;
}

Sequence spelled(char final_byte, int first, int second) {
    Sequence s;
    s.add(control_sequence);
    if (first >= 0) s.parameter(first);
    if (second >= 0) s.parameter(second);
    s.add({&final_byte, 1});
    return s;
}

void append(char final_byte, int first, int second) { output::append_bytes(spelled(final_byte, first, second).view()); }

// A count of 0 or less also goes out without a parameter, which terminals read as 1.
void append_count(char final_byte, int count) { append(final_byte, count > 1 ? count : -1); }

} // namespace platform::posix::escapes
