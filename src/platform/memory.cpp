#include "platform/memory.h"

namespace platform::memory {
namespace {

// Lives in .bss: the kernel maps its pages only as the text first writes them.
alignas(16) unsigned char arena[heap_size];

// Blocks are released only all together, back to a mark, so the free space is always one
// piece at the top of the arena and the account is where that piece starts.
struct Heap {
    std::size_t capacity = heap_size;
    std::size_t top = 0; // end of the part of the arena handed out
};

Heap heap;

} // namespace

std::size_t largest_free_block() { return heap.capacity - heap.top; }

void* allocate(std::size_t size) {
    const std::size_t length = block_size(size);
    if (length > largest_free_block()) return nullptr;
    void* block = arena + heap.top;
    heap.top += length;
    return block;
}

void* next_block() { return arena + heap.top; }

std::size_t mark() { return heap.top; }

void release_to(std::size_t mark) {
    heap.top = mark;
}

std::size_t offset_of(const void* block) {
    return static_cast<std::size_t>(static_cast<const unsigned char*>(block) - arena);
}

void* block_at(std::size_t offset) { return arena + offset; }

void reset(std::size_t capacity) {
    heap = Heap{};
    heap.capacity = capacity < heap_size ? capacity : heap_size;
}

} // namespace platform::memory
