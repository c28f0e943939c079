// The file service's read-ahead: the system is asked for 64 KiB at a time, and the
// caller's smaller reads are served from that block. Reads of a regular file so end at
// the same bytes as when each went to the system; a pipe's read gives what is there
// either way.
#pragma once
#include <cstddef>
#include <cstring>

namespace platform::read_ahead {

constexpr std::size_t block_size = 64 * 1024;

// The counts go first, on the page of the first bytes, which every read touches.
struct Block {
    std::size_t position = 0;
    std::size_t length = 0;
    char bytes[block_size];
};

inline bool empty(const Block& block) { return block.position == block.length; }

inline void forget(Block& block) { block.position = block.length = 0; }

inline void filled(Block& block, std::size_t length) {
    block.position = 0;
    block.length = length;
}

// Moves up to capacity bytes of the block to buffer; returns how many.
inline std::size_t take(Block& block, char* buffer, std::size_t capacity) {
    const std::size_t left = block.length - block.position;
    const std::size_t count = capacity < left ? capacity : left;
    std::memcpy(buffer, block.bytes + block.position, count);
    block.position += count;
    return count;
}

} // namespace platform::read_ahead
