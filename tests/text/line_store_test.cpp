/*
 * Checks which lines the store makes of a file's bytes, and what the heap and the open descriptors
 * look like after a load or a refusal. Text and heap are shared state of the process, so a heap
 * reset comes before each load_lines(), and close_text() and release_lines() follow it. The lines
 * are read between these last two, since they live in the heap but no longer need the file. load()
 * goes through the whole cycle and hands back copies, which can be compared afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/memory.h"
#include "pty_session.h"
#include "text/line_store.h"

namespace {

using testing_support::TempDir;
using text::LoadOutcome;
using text::OpenOutcome;

struct Loaded {
    std::vector<std::string> lines;
    int next_line;
};

Loaded load(const std::string& bytes) {
    TempDir dir;
    platform::memory::reset();
    EXPECT_EQ(text::open_text(dir.write("t.txt", bytes).c_str()), OpenOutcome::opened);
    EXPECT_EQ(text::load_lines(), LoadOutcome::loaded);
    text::close_text();
    Loaded result{{}, text::next_line()};
    // next_line() is one past the last line and lines count from 1, so an empty text gives 1 and
    // no turn of the loop.
    for (int n = 1; n < result.next_line; ++n) result.lines.emplace_back(text::line(n));
    text::release_lines();
    EXPECT_EQ(platform::memory::largest_free_block(), platform::memory::heap_size);
    return result;
}

std::string numbered_lines(int count, const std::string& end = "\r\n") {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += std::to_string(i) + end;
    return bytes;
}

} // namespace

TEST(LineStore, ReadingRules) {
    const std::string long_line(300, 'x');
    std::string high_bytes;
    for (int b = 0x80; b <= 0xFF; ++b) high_bytes += static_cast<char>(b);
    // A CR ends a line and takes one LF after it along, so CR CR LF ends two lines, the second
    // empty. In the last case no CR comes at all: 200 a's, the LF and 54 b's make 255 bytes, and
    // the rest is dropped. Literals such as "\x1a" "abc" are split because the escape would
    // otherwise swallow a, b and c as hex digits.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty file", "", {}},
        {"Ctrl+Z first", "\x1a" "abc\r\n", {}},
        {"CR LF", "eins\r\nzwei\r\n", {"eins", "zwei"}},
        {"lone CR", "eins\rzwei\r", {"eins", "zwei"}},
        {"lone LF is a byte of the line", "eins\nzwei\n", {"eins\nzwei\n"}},
        {"LF CR", "a\n\rb", {"a\n", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"Ctrl+Z in the middle", "eins\r\nzw\x1a" "ei\r\ndrei\r\n", {"eins", "zw"}},
        {"Ctrl+Z at the start of a line", "eins\r\n\x1a" "zwei\r\n", {"eins"}},
        {"missing final line end", "eins\r\nzwei", {"eins", "zwei"}},
        {"one line", "eins\r\n", {"eins"}},
        {"final empty line", "eins\r\n\r\n", {"eins", ""}},
        {"300-byte line", long_line + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
        {"300-byte line cut at a Ctrl+Z", long_line + "\x1a" "rest", {std::string(255, 'x')}},
        {"tab and NUL stay bytes", std::string("a\tb\0c\r\n", 7), {std::string("a\tb\0c", 5)}},
        {"bytes 0x80 to 0xFF stay bytes", high_bytes + "\r\n" + high_bytes, {high_bytes, high_bytes}},
        {"LF only, 255 bytes kept", std::string(200, 'a') + "\n" + std::string(200, 'b') + "\n",
         {std::string(200, 'a') + "\n" + std::string(54, 'b')}},
    };
    for (const auto& c : cases) {
        const Loaded loaded = load(c.bytes);
        EXPECT_EQ(loaded.lines, c.lines) << c.name;
        EXPECT_EQ(loaded.next_line, static_cast<int>(c.lines.size()) + 1) << c.name;
    }
}

TEST(LineStore, LinesLongerThanTheBufferAndAcrossItsEdge) {
    // A CR LF split over two 4096-byte reads, and a skip that spans many reads.
    std::string bytes(4095, 'a');
    bytes += "\r\nb\r\n";
    bytes += std::string(20000, 'c') + "\r\nd";
    const Loaded loaded = load(bytes);
    ASSERT_EQ(loaded.lines.size(), 4u);
    EXPECT_EQ(loaded.lines[1], "b");
    EXPECT_EQ(loaded.lines[2], std::string(255, 'c'));
    EXPECT_EQ(loaded.lines[3], "d");
}

TEST(LineStore, LineEndsAtEveryPlaceAroundTheBufferEdge) {
    // Short lines up to the edge of the first 4096-byte read, then one that starts, ends
    // or has its CR, LF or Ctrl+Z at each place around it.
    std::string filler;
    // 453 lines of 9 bytes are 4077, and the first line adds shift + 2, so the tested line starts
    // at offset 4079 + shift. Its end mark is 9 further on: shift 7 puts a CR on byte 4095 and its
    // LF in the next read, and shift 17 starts the line on byte 4096.
    for (int i = 0; i < 453; ++i) filler += "0123456\r\n";
    for (const std::string end : {"\r\n", "\r", "\x1a"}) {
        for (std::size_t shift = 0; shift <= 20; ++shift) {
            const std::string first(shift, 'p');
            const Loaded loaded = load(first + "\r\n" + filler + "bcdefghij" + end + "k\r\n");
            std::vector<std::string> expected{first};
            expected.insert(expected.end(), 453, "0123456");
            expected.push_back("bcdefghij");
            if (end != "\x1a") expected.push_back("k");
            EXPECT_EQ(loaded.lines, expected) << "shift " << shift << ", end " << static_cast<int>(end[0]);
        }
    }
}

TEST(LineStore, AtMost14999Lines) {
    const Loaded loaded = load(numbered_lines(20000));
    EXPECT_EQ(loaded.next_line, 15000);
    EXPECT_EQ(loaded.lines.back(), "14999");
    EXPECT_EQ(load(numbered_lines(14999)).next_line, 15000);
    EXPECT_EQ(load(numbered_lines(14998)).next_line, 14999);
}

TEST(LineStore, SlotsOutsideTheTextAreEmpty) {
    TempDir dir;
    platform::memory::reset();
    text::open_text(dir.write("t.txt", "a\r\nb\r\n").c_str());
    text::load_lines();
    text::close_text();
    // Below the first line, just past the last of the two, about the limit of 14999 lines and far
    // beyond it. line() gives an empty text for an existing empty line too, so has_line() tells
    // them apart.
    for (int n : {-1, 0, 3, 14999, 15000, 15001, 100000}) {
        EXPECT_FALSE(text::has_line(n)) << n;
        EXPECT_EQ(text::line(n), "") << n;
    }
    EXPECT_EQ(text::line(2), "b");
    text::release_lines();
}

namespace {

int open_descriptors() {
    int count = 0;
    for (int fd = 0; fd < 256; ++fd)
        if (fcntl(fd, F_GETFD) != -1) ++count;
    return count;
}

struct Refusal {
    LoadOutcome outcome;
    bool file_left_open;
};

// Loads the file with a heap of the given capacity; says how it ended and whether the file is open.
Refusal load_with_heap(const std::string& path, std::size_t capacity) {
    platform::memory::reset(capacity);
    const int before = open_descriptors();
    EXPECT_EQ(text::open_text(path.c_str()), OpenOutcome::opened);
    // The initialisers run from left to right, so the descriptors are counted after load_lines()
    // has ended. A successful load leaves the file to close_text() and also counts as open.
    const Refusal refusal{text::load_lines(), open_descriptors() > before};
    text::close_text();
    text::release_lines();
    return refusal;
}

} // namespace

TEST(LineStore, HeapBoundary) {
    const std::string line(255, 'x');
    std::string fits, one_more;
    // Each of these lines takes 256 bytes. The last one that fits sees heap_size - 60000 - 2296 *
    // 256 bytes free, the next one 256 less and so under the 2000 a line needs.
    for (int i = 0; i < 2297; ++i) fits += line + "\r\n";
    one_more = fits + line + "\r\n";
    EXPECT_EQ(load(fits).next_line, 2298);

    TempDir dir;
    const Refusal refusal = load_with_heap(dir.write("big.txt", one_more), platform::memory::heap_size);
    EXPECT_EQ(refusal.outcome, LoadOutcome::out_of_memory);
    EXPECT_FALSE(refusal.file_left_open);
}

// The table needs more than 60000 bytes free and leaves the file open when refused; a line
// needs 2000 bytes free after the table and the lines before it, exactly 2000 being enough,
// and closes the file first. The third line's check is made among lines stored together.
TEST(LineStore, MemoryThresholds) {
    TempDir dir;
    const std::string one = dir.write("one.txt", "a\r\n");
    const std::string three = dir.write("three.txt", "a\r\nb\r\nc\r\n");
    // The 16 bytes are the first two lines of three.txt, 8 each. With 60000 + 16 + 1999 the lines
    // find 2015, 2007 and 1999 bytes free, so the third is refused.
    const struct {
        const std::string& path;
        std::size_t heap;
        LoadOutcome outcome;
        bool file_left_open;
    } cases[] = {
        {one, 1000, LoadOutcome::out_of_memory, true},
        {one, 60000, LoadOutcome::out_of_memory, true},
        {one, 60000 + 1999, LoadOutcome::out_of_memory, false},
        {one, 60000 + 2000, LoadOutcome::loaded, true},
        {three, 60000 + 16 + 1999, LoadOutcome::out_of_memory, false},
        {three, 60000 + 16 + 2000, LoadOutcome::loaded, true},
    };
    for (const auto& c : cases) {
        const Refusal refusal = load_with_heap(c.path, c.heap);
        EXPECT_EQ(refusal.outcome, c.outcome) << c.path << " " << c.heap;
        EXPECT_EQ(refusal.file_left_open, c.file_left_open) << c.path << " " << c.heap;
    }
}

// Each line takes its length plus one, rounded up to 8, from what is left after the table.
TEST(LineStore, EachLineTakesItsLengthPlusOneRoundedToEight) {
    TempDir dir;
    std::string bytes;
    std::size_t taken = 0;
    for (std::size_t length : {0, 1, 6, 7, 8, 30, 31, 254, 255}) {
        bytes += std::string(length, 'x') + "\r\n";
        // Length 7 gives 15 / 8 * 8 = 8, length 8 gives 16; the nine lines take 624 bytes
        // together.
        taken += (length + 1 + 7) / 8 * 8;
    }
    platform::memory::reset();
    ASSERT_EQ(text::open_text(dir.write("t.txt", bytes).c_str()), OpenOutcome::opened);
    ASSERT_EQ(text::load_lines(), LoadOutcome::loaded);
    text::close_text();
    EXPECT_EQ(platform::memory::largest_free_block(), platform::memory::heap_size - 60000 - taken);
    EXPECT_EQ(text::line(9), std::string(255, 'x'));
    text::release_lines();
}

TEST(LineStore, OpenFailures) {
    TempDir dir;
    EXPECT_EQ(text::open_text(dir.path("missing.txt").c_str()), OpenOutcome::failed);
    EXPECT_EQ(text::open_text(dir.dir().c_str()), OpenOutcome::opened) << "a directory opens; its read fails";
    platform::memory::reset();
    // The failed load is still followed by close_text() and release_lines(), as open_text() had
    // succeeded.
    EXPECT_EQ(text::load_lines(), LoadOutcome::read_failed);
    text::close_text();
    text::release_lines();
}
