#include "platform/key_decoder.h"

#include <string_view>

namespace platform::key_decoder {

using namespace keys;
namespace {

struct Sequence {
    std::string_view bytes; // after the ESC
    unsigned char code;
};

// xterm, VT220, rxvt and the Linux console spellings of the keys.
constexpr Sequence sequences[] = {
    {"[A", code_up},           {"OA", code_up},
    {"[B", code_down},         {"OB", code_down},
    {"[C", code_right},        {"OC", code_right},
    {"[D", code_left},         {"OD", code_left},
    {"[H", code_home},         {"OH", code_home},   {"[1~", code_home},  {"[7~", code_home},
    {"[F", code_end},          {"OF", code_end},    {"[4~", code_end},   {"[8~", code_end},
    {"[5~", code_page_up},     {"[6~", code_page_down},
    {"[1;5D", code_control_left},  {"Od", code_control_left},
    {"[1;5C", code_control_right}, {"Oc", code_control_right},
};

struct Queue {
    unsigned char bytes[queue_capacity];
    std::size_t length = 0;
    bool skipping = false; // inside an over-long control sequence, dropping to its final byte
};

Queue queue;

void drop(std::size_t count) {
    for (std::size_t i = count; i < queue.length; ++i) queue.bytes[i - count] = queue.bytes[i];
    queue.length -= count;
}

bool is_final(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

// A control or non-ASCII byte cannot be part of a sequence: it ends a malformed one.
bool breaks_sequence(unsigned char byte) { return byte < 0x20 || byte > 0x7E; }

enum class Scan { complete, incomplete };

// The length of the escape sequence at the start of the queue, counted whole.
Scan scan_sequence(std::size_t& length) {
    if (queue.length < 2) return Scan::incomplete;
    const unsigned char introducer = queue.bytes[1];
    if (introducer == escape || introducer < 0x20) {
        length = 1; // ESC before ESC or another control key: a key of its own
        return Scan::complete;
    }
    if (introducer == 'O') {
        if (queue.length < 3) return Scan::incomplete;
        length = breaks_sequence(queue.bytes[2]) ? 2 : 3;
        return Scan::complete;
    }
    if (introducer != '[') {
        length = 2; // Alt and a key
        return Scan::complete;
    }
    for (std::size_t i = 2; i < queue.length; ++i) {
        if (breaks_sequence(queue.bytes[i])) {
            length = i;
            return Scan::complete;
        }
        if (!is_final(queue.bytes[i])) continue;
        length = i + 1;
        // An X10 mouse report carries three raw bytes after "ESC [ M".
        if (queue.bytes[i] == 'M' && i == 2) {
            length = 6;
            return queue.length >= 6 ? Scan::complete : Scan::incomplete;
        }
        return Scan::complete;
    }
    return Scan::incomplete;
}

unsigned char code_of(std::size_t length) {
    const std::string_view body(reinterpret_cast<const char*>(queue.bytes) + 1, length - 1);
    for (const Sequence& s : sequences)
        if (s.bytes == body) return s.code;
    return code_unknown;
}

bool take_skipped(Key& key, bool timed_out) {
    std::size_t i = 0;
    while (i < queue.length && !is_final(queue.bytes[i]) && !breaks_sequence(queue.bytes[i])) ++i;
    if (i == queue.length && !timed_out) {
        queue.length = 0;
        return false;
    }
    const bool ends_here = i < queue.length && is_final(queue.bytes[i]);
    drop(ends_here ? i + 1 : i);
    queue.skipping = false;
    key = {true, code_unknown};
    return true;
}

} // namespace

std::size_t room() { return queue_capacity - queue.length; }

void push(const char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length && queue.length < queue_capacity; ++i)
        queue.bytes[queue.length++] = static_cast<unsigned char>(bytes[i]);
}

bool take(Key& key, bool timed_out) {
    if (queue.skipping) return take_skipped(key, timed_out);
    if (queue.length == 0) return false;
    if (queue.bytes[0] != escape) {
        key = {false, queue.bytes[0]};
        drop(1);
        return true;
    }
    std::size_t length = 0;
    if (scan_sequence(length) == Scan::complete) {
        key = length == 1 ? Key{false, escape} : Key{true, code_of(length)};
        drop(length);
        return true;
    }
    if (queue.length == 1) {
        if (!timed_out) return false;
        key = {false, escape};
        drop(1);
        return true;
    }
    if (queue.length == queue_capacity) {
        // Longer than any key: forget it and drop the rest of it as it comes.
        queue.length = 0;
        queue.skipping = true;
        return take_skipped(key, timed_out);
    }
    if (!timed_out) return false;
    // A sequence cut off for good: it is no key, but never the ESC key either.
    queue.length = 0;
    key = {true, code_unknown};
    return true;
}

int delay_ms() {
    if (queue.skipping) return sequence_delay_ms;
    return queue.length == 1 && queue.bytes[0] == escape ? escape_delay_ms : sequence_delay_ms;
}

bool empty() { return queue.length == 0 && !queue.skipping; }

void reset() { queue = Queue{}; }

} // namespace platform::key_decoder
