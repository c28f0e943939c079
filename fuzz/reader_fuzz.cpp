// The loader on arbitrary bytes, checked against a plain model of its reading rules.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "platform/memory.h"
#include "text/line_store.h"

namespace {

// CR or CR LF ends a line, Ctrl+Z or the end of the bytes ends the text, 255 bytes a line.
std::vector<std::string> model(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < size && data[i] != 0x1A && lines.size() < 14999) {
        std::string line;
        while (i < size && data[i] != 0x0D && data[i] != 0x1A) {
            if (line.size() < 255) line += static_cast<char>(data[i]);
            else if (line.size() == 255) break;
            ++i;
        }
        while (i < size && data[i] != 0x0D && data[i] != 0x1A) ++i;
        if (i < size && data[i] == 0x0D) {
            ++i;
            if (i < size && data[i] == 0x0A) ++i;
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0; // longer inputs only test the memory limit
    const int fd = memfd_create("text", 0);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    platform::memory::reset();
    text::open_text(name);
    text::load_lines();
    text::close_text();
    const std::vector<std::string> expected = model(data, size);
    if (text::next_line() != static_cast<int>(expected.size()) + 1) std::abort();
    for (int n = 1; n < text::next_line(); ++n)
        if (text::line(n) != expected[static_cast<std::size_t>(n - 1)]) std::abort();
    if (text::has_line(text::next_line())) std::abort();
    text::release_lines();
    if (platform::memory::largest_free_block() != platform::memory::heap_size) std::abort();
    close(fd);
    return 0;
}
