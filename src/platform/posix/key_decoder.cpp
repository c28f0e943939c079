#include "platform/posix/key_decoder.h"

namespace platform::posix::key_decoder {

using namespace keys;
namespace {

struct Sequence {
    std::string_view bytes; // after the ESC
    unsigned char code;
};

// The keys as xterm, VT220, rxvt, the Linux console, screen, tmux, st and mlterm send
// them. A form with a modifier parameter ("[1;5D", "O1;5t", "[5;5~") is read from its
// plain form by modified_code(). The keypad in application mode sends "ESC O" and a
// letter for each digit, which stands for the cursor key printed on it (NumLock off).
constexpr Sequence built_in[] = {
    {"[A", code_up},        {"OA", code_up},        {"Ox", code_up},
    {"[B", code_down},      {"OB", code_down},      {"Or", code_down},
    {"[C", code_right},     {"OC", code_right},     {"Ov", code_right},
    {"[D", code_left},      {"OD", code_left},      {"Ot", code_left},
    {"[H", code_home},      {"OH", code_home},      {"Ow", code_home},   {"[1~", code_home}, {"[7~", code_home},
    {"[F", code_end},       {"OF", code_end},       {"Oq", code_end},    {"[4~", code_end},  {"[8~", code_end},
    {"[5~", code_page_up},  {"Oy", code_page_up},
    {"[6~", code_page_down}, {"Os", code_page_down},
    {"[E", code_centre},    {"OE", code_centre},    {"Ou", code_centre}, {"[G", code_centre},
    // rxvt: Shift and the arrows, then Ctrl and the arrows.
    {"[a", code_up},        {"[b", code_down},      {"[c", code_right},  {"[d", code_left},
    {"Oa", with_modifiers(code_up, {.control = true})}, {"Ob", with_modifiers(code_down, {.control = true})},
    {"Oc", code_control_right}, {"Od", code_control_left},
};

struct Learned {
    char bytes[longest_learned]; // after the ESC
    std::size_t length;
    unsigned char code;
};

struct Queue {
    unsigned char bytes[queue_capacity];
    std::size_t length = 0;
    bool skipping = false; // inside an over-long control sequence, dropping to its final byte
};

struct Table {
    Learned keys[learned_capacity];
    std::size_t count = 0;
};

constinit Queue queue{};
constinit Table learned{};

// xterm's modifier parameter is 1 plus these bits.
constexpr int modifier_shift = 1;
constexpr int modifier_alt = 2;
constexpr int modifier_control = 4;
constexpr int modifier_meta = 8;
constexpr int highest_modifier = 16;
// Key numbers and modifiers have at most this many digits.
constexpr std::size_t longest_number = 3;
// An introducer, a key number and a final byte.
constexpr std::size_t longest_plain_form = 1 + longest_number + 1;

void drop(std::size_t count) {
    for (std::size_t i = count; i < queue.length; ++i) queue.bytes[i - count] = queue.bytes[i];
    queue.length -= count;
}

// '$' ends rxvt's Shift forms ("ESC [ 7 $"), though it is an intermediate byte elsewhere.
bool is_final(unsigned char byte) { return (byte >= 0x40 && byte <= 0x7E) || byte == '$'; }

// A control or non-ASCII byte cannot be part of a sequence: it ends a malformed one.
bool breaks_sequence(unsigned char byte) { return byte < 0x20 || byte > 0x7E; }

enum class Scan { complete, incomplete };

// The length of the sequence "ESC [ ..." or "ESC O ...": parameters up to a final byte.
Scan scan_parameters(const unsigned char* bytes, std::size_t count, std::size_t& length) {
    if (bytes[1] == '[' && count > 2 && bytes[2] == '[') {
        // The Linux console's F1 to F5: "ESC [ [" and one letter.
        if (count < 4) return Scan::incomplete;
        length = breaks_sequence(bytes[3]) ? 3 : 4;
        return Scan::complete;
    }
    for (std::size_t i = 2; i < count; ++i) {
        if (breaks_sequence(bytes[i])) {
            length = i;
            return Scan::complete;
        }
        if (!is_final(bytes[i])) continue;
        length = i + 1;
        // An X10 mouse report carries three raw bytes after "ESC [ M".
        if (bytes[1] == '[' && bytes[i] == 'M' && i == 2) {
            length = 6;
            return count >= 6 ? Scan::complete : Scan::incomplete;
        }
        return Scan::complete;
    }
    return Scan::incomplete;
}

// The length of the escape sequence at the start of bytes (bytes[0] is ESC), counted whole.
Scan scan_sequence(const unsigned char* bytes, std::size_t count, std::size_t& length) {
    if (count < 2) return Scan::incomplete;
    const unsigned char introducer = bytes[1];
    if (introducer == escape) {
        // rxvt sends Alt and a cursor key as ESC and the key's sequence.
        if (count < 3) return Scan::incomplete;
        if (bytes[2] != '[' && bytes[2] != 'O') {
            length = 1;
            return Scan::complete;
        }
        const Scan inner = scan_sequence(bytes + 1, count - 1, length);
        ++length;
        return inner;
    }
    if (introducer < 0x20) {
        length = 1; // ESC before another control key: a key of its own
        return Scan::complete;
    }
    if (introducer == '[' || introducer == 'O') return scan_parameters(bytes, count, length);
    length = 2; // Alt and a key
    return Scan::complete;
}

unsigned char exact_code(std::string_view body) {
    for (const Sequence& s : built_in)
        if (s.bytes == body) return s.code;
    for (std::size_t i = 0; i < learned.count; ++i)
        if (std::string_view(learned.keys[i].bytes, learned.keys[i].length) == body) return learned.keys[i].code;
    return code_unknown;
}

// The PC's code for the key with xterm's modifier parameter; Meta has none on the PC.
unsigned char modified(unsigned char code, int parameter) {
    const int bits = parameter > 0 ? parameter - 1 : 0;
    if (code == code_unknown || parameter > highest_modifier || (bits & modifier_meta) != 0) return code_unknown;
    return with_modifiers(code, {.shift = (bits & modifier_shift) != 0,
                                 .control = (bits & modifier_control) != 0,
                                 .alt = (bits & modifier_alt) != 0});
}

bool read_number(std::string_view digits, int& value) {
    if (digits.empty() || digits.size() > longest_number) return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A key with modifiers, found through its plain form: "[1;5D" (xterm), "[5D" and "O5D"
// (older xterm), "O0;5t" and "[>1;5D" (mlterm), "[5;5~" (xterm), "[5^" (rxvt).
unsigned char modified_code(std::string_view body) {
    const char introducer = body.front();
    const char final_byte = body.back();
    std::string_view parameters = body.substr(1, body.size() - 2);
    if (!parameters.empty() && parameters.front() == '>') parameters.remove_prefix(1);
    const std::size_t separator = parameters.find(';');
    const bool two = separator != std::string_view::npos;
    const std::string_view first = parameters.substr(0, separator);
    const std::string_view second = two ? parameters.substr(separator + 1) : std::string_view{};

    char plain[longest_plain_form];
    std::size_t length = 0;
    plain[length++] = introducer;
    int key_number = 0;
    int modifier = 0;
    if (final_byte == '~') {
        if (!two || !read_number(first, key_number) || !read_number(second, modifier)) return code_unknown;
        for (char c : first) plain[length++] = c;
        plain[length++] = '~';
    } else if (introducer == '[' && !two && (final_byte == '^' || final_byte == '$' || final_byte == '@')) {
        // rxvt ends the key's number with ^ for Ctrl, $ for Shift, @ for both.
        if (!read_number(first, key_number)) return code_unknown;
        modifier = 1 + (final_byte == '$' ? 0 : modifier_control) + (final_byte == '^' ? 0 : modifier_shift);
        for (char c : first) plain[length++] = c;
        plain[length++] = '~';
    } else if (is_letter(final_byte)) {
        if (two && !(first.empty() || first == "0" || first == "1")) return code_unknown;
        if (!read_number(two ? second : first, modifier)) return code_unknown;
        plain[length++] = final_byte;
    } else {
        return code_unknown;
    }
    return modified(exact_code({plain, length}), modifier);
}

// bytes[0] is ESC.
unsigned char code_of(const unsigned char* bytes, std::size_t length) {
    if (bytes[1] == escape) {
        // rxvt's Alt and a cursor key: ESC and the key's own sequence. Only a plain key has
        // a code with Alt.
        const unsigned char inner = code_of(bytes + 1, length - 1);
        const unsigned char with_alt = with_modifiers(inner, {.alt = true});
        return with_alt != inner ? with_alt : code_unknown;
    }
    const std::string_view body(reinterpret_cast<const char*>(bytes) + 1, length - 1);
    const unsigned char code = exact_code(body);
    if (code != code_unknown || (body.front() != '[' && body.front() != 'O') || body.size() < 3) return code;
    return modified_code(body);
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

bool only_escapes() {
    return (queue.length == 1 || queue.length == 2) && queue.bytes[0] == escape && queue.bytes[queue.length - 1] == escape;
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
        // Byte 0 (Ctrl+Space, Ctrl+@) is a key without a character that nothing uses: it
        // must never pass for the prefix of an extended code.
        key = queue.bytes[0] == 0 ? Key{true, code_unknown} : Key{false, queue.bytes[0]};
        drop(1);
        return true;
    }
    std::size_t length = 0;
    if (scan_sequence(queue.bytes, queue.length, length) == Scan::complete) {
        key = length == 1 ? Key{false, escape} : Key{true, code_of(queue.bytes, length)};
        drop(length);
        return true;
    }
    if (only_escapes()) {
        // ESC, or ESC twice: each is the ESC key once nothing has followed.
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
    return only_escapes() ? escape_delay_ms : sequence_delay_ms;
}

bool empty() { return queue.length == 0 && !queue.skipping; }

bool learn(std::string_view sequence, unsigned char code) {
    if (sequence.size() < 2 || sequence.size() - 1 > longest_learned || sequence.front() != static_cast<char>(escape))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sequence.data());
    std::size_t length = 0;
    if (scan_sequence(bytes, sequence.size(), length) != Scan::complete || length != sequence.size() ||
        bytes[1] == escape)
        return false;
    const std::string_view body = sequence.substr(1);
    for (const Sequence& s : built_in)
        if (s.bytes == body) return false;
    for (std::size_t i = 0; i < learned.count; ++i)
        if (std::string_view(learned.keys[i].bytes, learned.keys[i].length) == body) return false;
    if (learned.count == learned_capacity) return false;
    Learned& entry = learned.keys[learned.count++];
    for (std::size_t i = 0; i < body.size(); ++i) entry.bytes[i] = body[i];
    entry.length = body.size();
    entry.code = code;
    return true;
}

void reset() {
    queue = Queue{};
    learned.count = 0;
}

} // namespace platform::posix::key_decoder
