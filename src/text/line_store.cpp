#include "text/line_store.h"

#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "platform/memory.h"
#include "text/line_copy.h"
#include "text/line_reader.h"

namespace text {
namespace {

namespace files = platform::files;
namespace memory = platform::memory;

// Slots refer to line blocks by arena offset plus one. They fill from the first on, so
// the count of those filled tells the empty ones, and the table needs no clearing.
struct LineStore {
    std::uint32_t* table = nullptr;
    int next_line = 1;
    int stored = 0;        // slots filled
    std::size_t start = 0; // the heap's mark before the table: the store's blocks lie above it
};

LineStore store;

unsigned char* block_of(int n) {
    const std::uint32_t reference = store.table[n - 1];
    return static_cast<unsigned char*>(memory::block_at(reference - 1));
}

// Gives slot n the block whose bytes from block + 1 on are the line: its length goes first.
void fill_slot(int n, unsigned char* block, std::size_t length) {
    block[0] = static_cast<unsigned char>(length);
    store.table[n - 1] = static_cast<std::uint32_t>(memory::offset_of(block) + 1);
}

// Stores one line in slot n; false, with nothing stored, when memory runs short.
bool store_line(int n, std::string_view line) {
    if (memory::largest_free_block() < line_threshold) return false;
    auto* block = static_cast<unsigned char*>(memory::allocate(line.size() + 1));
    std::memcpy(block + 1, line.data(), line.size());
    fill_slot(n, block, line.size());
    return true;
}

static_assert(1 + line_copy::widest_copy < line_threshold, "a line's copy stays within the free memory checked");

// The lines whose CR and the byte after it are already in the read buffer, from line n
// on: each is checked and stored as one taken through the reader would be, but without a
// call back into it, since no read can happen, and copied while its CR is searched for.
// Stops before the first line that needs more (a read, its cut at 255 bytes, or a report)
// and returns its number.
//
// Each line's block is the one its own allocation would give, right after the one before;
// the heap is told of them all with one allocation at the end. The checks before each line
// are made on pointers worked out once: the loop's state stays in registers, out of the
// memory that the copies write.
int store_buffered_lines(int n) {
    const reader::Buffered text = reader::buffered();
    const std::size_t free = memory::largest_free_block();
    if (text.from >= text.text_end || free < line_threshold) return n;
    // A line taken here has its CR before the first Ctrl+Z, and a byte after the CR.
    const char* const cr_limit = text.text_end < text.end ? text.text_end : text.end - 1;
    const char* from = text.from;
    auto* const first = static_cast<unsigned char*>(memory::next_block());
    unsigned char* block = first;
    // A line may start a block up to here and still find line_threshold bytes free.
    const unsigned char* const last_block = first + (free - line_threshold);
    std::uint32_t reference = static_cast<std::uint32_t>(memory::offset_of(first) + 1);
    std::uint32_t* const first_slot = store.table + (n - 1);
    const std::uint32_t* const slots_end = store.table + (line_slots - 1);
    std::uint32_t* slot = first_slot;
    while (from < cr_limit && slot < slots_end && block <= last_block) {
        const char* cr = line_copy::to_carriage_return(from, cr_limit, block + 1);
        if (cr == nullptr) break;
        const auto length = static_cast<std::size_t>(cr - from);
        block[0] = static_cast<unsigned char>(length);
        *slot++ = reference;
        const std::size_t size = memory::block_size(length + 1);
        block += size;
        reference += static_cast<std::uint32_t>(size);
        from = cr[1] == reader::line_feed ? cr + 2 : cr + 1;
    }
    memory::allocate(static_cast<std::size_t>(block - first));
    reader::consumed(from);
    return n + static_cast<int>(slot - first_slot);
}

} // namespace

OpenOutcome open_text(const char* name) {
    files::open_for_reading(name);
    if (files::status() != 0) return OpenOutcome::failed;
    reader::forget_buffer();
    return OpenOutcome::opened;
}

LoadOutcome load_lines() {
    if (memory::largest_free_block() <= table_threshold) return LoadOutcome::out_of_memory;
    store.start = memory::mark();
    store.table = static_cast<std::uint32_t*>(memory::allocate(table_bytes));
    int n = 1;
    store.stored = 0;
    for (;;) {
        n = store_buffered_lines(n);
        store.stored = n - 1;
        if (reader::at_end_of_text() || n >= line_slots) break;
        const std::string_view line = reader::take_line();
        if (files::status() != 0) return LoadOutcome::read_failed;
        if (!store_line(n, line)) {
            // Out of memory part-way: the file is closed before the report.
            close_text();
            return LoadOutcome::out_of_memory;
        }
        store.stored = n;
        ++n;
    }
    store.next_line = n;
    return LoadOutcome::loaded;
}

void close_text() {
    files::close();
    (void)files::status();
}

void release_lines() {
    if (store.table == nullptr) return;
    // The table and the lines' blocks are all the store allocated: they go back together.
    store.stored = 0;
    memory::release_to(store.start);
    store.table = nullptr;
}

int next_line() { return store.next_line; }

bool has_line(int n) { return store.table != nullptr && n >= 1 && n <= store.stored; }

std::string_view line(int n) {
    if (!has_line(n)) return {};
    const unsigned char* block = block_of(n);
    return {reinterpret_cast<const char*>(block + 1), block[0]};
}

} // namespace text
