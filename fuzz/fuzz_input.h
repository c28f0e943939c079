// The fuzzer's input read a byte at a time, for the targets that build their cases from it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz_input {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool more() const { return at < size; }
    // The next byte; 0 once they are used up.
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    // Two bytes, the first the low one.
    unsigned word() { return byte() | static_cast<unsigned>(byte()) << 8; }
    // Up to `wanted` of the bytes that follow, as they are.
    std::string_view bytes(std::size_t wanted) {
        const std::size_t length = size - at < wanted ? size - at : wanted;
        const std::string_view text(reinterpret_cast<const char*>(data + at), length);
        at += length;
        return text;
    }
};

} // namespace fuzz_input
