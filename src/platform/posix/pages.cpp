#include "platform/pages.h"

#include <cstdint>
#include <sys/mman.h>

namespace platform::pages {
namespace {

constexpr std::uintptr_t page_size = 4096;
constexpr int madvise_populate_write = 23; // MADV_POPULATE_WRITE, Linux 5.14; older kernels refuse it harmlessly

} // namespace

// One call maps the stretch, instead of a page fault for every 4 KiB the text fills.
void prepare_for_writing(void* start, std::size_t length) {
    const auto first = reinterpret_cast<std::uintptr_t>(start) & ~(page_size - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(start) + length;
    ::madvise(reinterpret_cast<void*>(first), end - first, madvise_populate_write);
}

} // namespace platform::pages
