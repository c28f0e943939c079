// Byte strings in code page 437: at most 255 bytes, cut when built longer.
#pragma once
#include <cstddef>
#include <string_view>

namespace platform {

constexpr std::size_t max_string_length = 255;

struct ByteString {
    unsigned char length = 0;
    char bytes[max_string_length]; // only the first length bytes are meaningful

    std::string_view view() const { return {bytes, length}; }
};

// Appends as much of the text as still fits in the 255 bytes; the rest is cut off.
inline void append_what_fits(ByteString& s, std::string_view text) {
    for (char c : text) {
        if (s.length == max_string_length) return;
        s.bytes[s.length++] = c;
    }
}

// The decimal digits of value, written to out (room for 10); returns how many.
inline int decimal(unsigned value, char* out) {
    char reversed[10];
    int count = 0;
    do reversed[count++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    return count;
}

// The letters a to z as A to Z; every other byte, an accented letter too, stays.
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline ByteString make_string(std::string_view text) {
    ByteString s;
    append_what_fits(s, text);
    return s;
}

} // namespace platform
