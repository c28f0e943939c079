#include "platform/memory.h"

#include "platform/pages.h"

namespace platform::memory {
namespace {

// Lives in .bss: the kernel maps pages only as the text fills them.
alignas(16) unsigned char arena[heap_size];

struct Heap {
    std::size_t capacity = heap_size;
    std::size_t in_use = 0; // bytes allocated and not yet released
    std::size_t top = 0;    // end of the part of the arena handed out so far
    std::size_t populated = 0; // the arena's pages below this are mapped already
};

Heap heap;

std::size_t rounded(std::size_t size) {
    return (size + block_granularity - 1) / block_granularity * block_granularity;
}

constexpr std::size_t populate_step = 64 * 1024;

// Asks for the arena's pages a stretch at a time, ahead of the text that fills them.
void populate_up_to(std::size_t end) {
    if (end <= heap.populated) return;
    std::size_t to = (end + populate_step - 1) / populate_step * populate_step;
    if (to > heap_size) to = heap_size;
    pages::prepare_for_writing(arena + heap.populated, to - heap.populated);
    heap.populated = to;
}

} // namespace

std::size_t largest_free_block() {
    // Blocks are released all together at the end of a run, so the free space is
    // always one piece at the top of the arena.
    return heap.capacity - heap.top;
}

void* allocate(std::size_t size) {
    const std::size_t length = rounded(size);
    if (length > largest_free_block()) return nullptr;
    populate_up_to(heap.top + length);
    void* block = arena + heap.top;
    heap.top += length;
    heap.in_use += length;
    return block;
}

void release(void* block, std::size_t size) {
    const std::size_t length = rounded(size);
    const auto* start = static_cast<unsigned char*>(block);
    if (start + length == arena + heap.top) heap.top -= length;
    heap.in_use -= length;
    if (heap.in_use == 0) heap.top = 0;
}

void* next_block() { return arena + heap.top; }

std::size_t mark() { return heap.top; }

void release_to(std::size_t mark) {
    heap.in_use -= heap.top - mark;
    heap.top = heap.in_use == 0 ? 0 : mark;
}

std::size_t offset_of(const void* block) {
    return static_cast<std::size_t>(static_cast<const unsigned char*>(block) - arena);
}

void* block_at(std::size_t offset) { return arena + offset; }

void reset(std::size_t capacity) {
    const std::size_t populated = heap.populated;
    heap = Heap{};
    heap.populated = populated;
    heap.capacity = capacity < heap_size ? capacity : heap_size;
}

} // namespace platform::memory
