// The file service's read-ahead: the system is asked for 16 KiB at a time, and the
// caller's smaller reads are served from that block, where they lie. Reads of a regular
// file so end at the same bytes as when each went to the system; a pipe's read gives what
// is there either way. 16 KiB: four pages to map where 64 KiB took sixteen, for a few more
// system calls.
#pragma once
#include <cstddef>

#include "platform/files.h"

namespace platform::read_ahead {

constexpr std::size_t block_size = 16 * 1024;

// The counts go first, on the page of the first bytes, which every read touches. The
// bytes after the block may be read with those of its last read.
struct Block {
    std::size_t position = 0;
    std::size_t length = 0;
    char bytes[block_size];
    char past_end[files::readable_past_end];
};

inline bool empty(const Block& block) { return block.position == block.length; }

inline void forget(Block& block) { block.position = block.length = 0; }

inline void filled(Block& block, std::size_t length) {
    block.position = 0;
    block.length = length;
}

// Takes up to capacity bytes of the block, where they lie.
inline files::ReadBytes take(Block& block, std::size_t capacity) {
    const std::size_t left = block.length - block.position;
    const std::size_t count = capacity < left ? capacity : left;
    const char* const bytes = block.bytes + block.position;
    block.position += count;
    return {bytes, static_cast<long>(count)};
}

} // namespace platform::read_ahead
