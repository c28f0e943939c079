// The program's heap: an exact account of at most 650000 bytes, handed out in
// multiples of 8 from one arena.
#pragma once
#include <cstddef>

namespace platform::memory {

constexpr std::size_t heap_size = 650000;
constexpr std::size_t block_granularity = 8;

// What a request of size bytes takes from the heap: size rounded up to 8.
constexpr std::size_t block_size(std::size_t size) {
    return (size + block_granularity - 1) / block_granularity * block_granularity;
}

// The size in bytes of the largest block that can still be allocated.
std::size_t largest_free_block();

// A block of at least size bytes (rounded up to 8), or nullptr when it does not fit.
void* allocate(std::size_t size);

// Where the next block will start. Nothing lies there or above it, so a caller may write
// up to largest_free_block() bytes there before it allocates the block that holds them.
// Blocks allocated one after another lie one after another, each block_size() long.
void* next_block();

// Blocks are given back together: every block allocated after mark() was taken goes back
// with one release_to(mark).
std::size_t mark();
void release_to(std::size_t mark);

// The arena offset of a block, and the block at an offset: 4-byte references for tables.
std::size_t offset_of(const void* block);
void* block_at(std::size_t offset);

// Starts a fresh account with the given capacity (tests use a smaller one).
void reset(std::size_t capacity = heap_size);

} // namespace platform::memory
