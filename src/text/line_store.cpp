#include "text/line_store.h"

#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "platform/memory.h"
#include "text/line_reader.h"

namespace text {
namespace {

namespace files = platform::files;
namespace memory = platform::memory;

// Slots refer to line blocks by arena offset plus one; 0 is an empty slot.
struct LineStore {
    std::uint32_t* table = nullptr;
    int next_line = 1;
};

LineStore store;

unsigned char* block_of(int n) {
    const std::uint32_t reference = store.table[n - 1];
    return static_cast<unsigned char*>(memory::block_at(reference - 1));
}

// Stores one line in slot n; false, with nothing stored, when memory runs short.
bool store_line(int n, std::string_view line) {
    if (memory::largest_free_block() < line_threshold) return false;
    auto* block = static_cast<unsigned char*>(memory::allocate(line.size() + 1));
    block[0] = static_cast<unsigned char>(line.size());
    std::memcpy(block + 1, line.data(), line.size());
    store.table[n - 1] = static_cast<std::uint32_t>(memory::offset_of(block) + 1);
    return true;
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
    store.table = static_cast<std::uint32_t*>(memory::allocate(table_bytes));
    std::memset(store.table, 0, table_bytes);
    int n = 1;
    while (!reader::at_end_of_text() && n < line_slots) {
        const std::string_view line = reader::take_line();
        if (files::status() != 0) return LoadOutcome::read_failed;
        if (!store_line(n, line)) {
            // Out of memory part-way: the file is closed before the report.
            close_text();
            return LoadOutcome::out_of_memory;
        }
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
    for (int n = 1; n <= line_slots; ++n) {
        if (store.table[n - 1] == 0) continue;
        unsigned char* block = block_of(n);
        memory::release(block, block[0] + 1u);
        store.table[n - 1] = 0;
    }
    memory::release(store.table, table_bytes);
    store.table = nullptr;
}

int next_line() { return store.next_line; }

bool has_line(int n) { return store.table != nullptr && n >= 1 && n <= line_slots && store.table[n - 1] != 0; }

std::string_view line(int n) {
    if (!has_line(n)) return {};
    const unsigned char* block = block_of(n);
    return {reinterpret_cast<const char*>(block + 1), block[0]};
}

} // namespace text
