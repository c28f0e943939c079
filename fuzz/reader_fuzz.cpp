// The loader on files built from a small input, checked against a plain model of its
// reading rules and of the heap's account. The input chooses the heap's size and spells
// the file in pieces: literal bytes, runs of one byte, and repeats of what was built since
// a mark, so that a few bytes make a file of 15000 lines or one that fills the heap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "platform/memory.h"
#include "text/line_store.h"

#include "fuzz_input.h"

namespace {

// The harness's own code goes uncounted, so that coverage is the loader's.
#define HARNESS __attribute__((no_sanitize("coverage")))

// Enough for a heap full of 255-byte lines, and for 15000 lines of any length up to 60.
constexpr std::size_t largest_file = 1024 * 1024;

using fuzz_input::Input;

// Header: an odd first byte takes the heap's size from the next three bytes, an even one
// gives the whole heap. Then pieces, each led by a byte whose low two bits say the kind:
// 0 literal (the byte / 4 bytes follow), 1 run (a byte, then a 16-bit count), 2 repeat
// (what was built since the mark, a 16-bit count of copies in all), 3 mark.
struct File {
    std::size_t heap;
    std::string bytes;
};

HARNESS File expand(Input in) {
    File file{platform::memory::heap_size, {}};
    if (in.byte() & 1) {
        const unsigned long chosen = in.byte() | static_cast<unsigned long>(in.word()) << 8;
        file.heap = chosen % (platform::memory::heap_size + 1);
    }
    std::string& out = file.bytes;
    std::size_t mark = 0;
    while (in.more() && out.size() < largest_file) {
        const std::uint8_t lead = in.byte();
        switch (lead & 3) {
        case 0:
            for (int n = lead >> 2; n > 0 && in.more(); --n) out += static_cast<char>(in.byte());
            break;
        case 1: {
            const char c = static_cast<char>(in.byte());
            out.append(in.word(), c);
            break;
        }
        case 2: {
            const std::string copy = out.substr(mark);
            for (unsigned n = in.word(); n > 1 && !copy.empty() && out.size() < largest_file; --n) out += copy;
            break;
        }
        case 3: mark = out.size(); break;
        }
    }
    if (out.size() > largest_file) out.resize(largest_file);
    return file;
}

// CR or CR LF ends a line, Ctrl+Z or the end of the bytes ends the text, 255 bytes a line.
HARNESS std::vector<std::string_view> lines_of(std::string_view data) {
    std::vector<std::string_view> lines;
    const std::size_t size = data.size();
    const std::size_t text_end = std::min(data.find('\x1a'), size);
    std::size_t i = 0;
    while (i < text_end && lines.size() < 14999) {
        const std::size_t start = i;
        i = std::min(data.find('\r', i), text_end);
        lines.push_back(data.substr(start, std::min<std::size_t>(i - start, 255)));
        if (i < size && data[i] == 0x0D) {
            ++i;
            if (i < size && data[i] == 0x0A) ++i;
        }
    }
    return lines;
}

// What loading must come to: a table needs more than 60000 bytes free, each line at least
// 2000 free before its block of its length plus one, rounded up to 8.
struct Expected {
    text::LoadOutcome outcome;
    std::size_t stored; // lines in the store when loading ended
    bool file_open;
};

HARNESS Expected loading(std::size_t heap, const std::vector<std::string_view>& lines) {
    if (heap <= 60000) return {text::LoadOutcome::out_of_memory, 0, true};
    std::size_t free = heap - 60000;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (free < 2000) return {text::LoadOutcome::out_of_memory, n, false};
        free -= (lines[n].size() + 1 + 7) / 8 * 8;
    }
    return {text::LoadOutcome::loaded, lines.size(), true};
}

// The outcome, whether the file was left open, and every stored line, against the model.
HARNESS void check(const File& file, text::LoadOutcome outcome, bool file_open) {
    const std::vector<std::string_view> lines = lines_of(file.bytes);
    const Expected expected = loading(file.heap, lines);
    if (outcome != expected.outcome || file_open != expected.file_open) std::abort();
    if (outcome == text::LoadOutcome::loaded && text::next_line() != static_cast<int>(lines.size()) + 1) std::abort();
    for (std::size_t n = 1; n <= expected.stored; ++n)
        if (text::line(static_cast<int>(n)) != lines[n - 1]) std::abort();
    if (text::has_line(static_cast<int>(expected.stored) + 1)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const File file = expand({data, size});
    const int fd = memfd_create("text", 0);
    if (fd < 0 || write(fd, file.bytes.data(), file.bytes.size()) != static_cast<ssize_t>(file.bytes.size()))
        std::abort();
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);

    platform::memory::reset(file.heap);
    if (text::open_text(name) != text::OpenOutcome::opened) std::abort();
    const text::LoadOutcome outcome = text::load_lines();
    platform::files::close();
    const bool file_open = platform::files::status() == 0;
    check(file, outcome, file_open);
    text::release_lines();
    if (platform::memory::largest_free_block() != file.heap) std::abort();
    close(fd);
    return 0;
}
