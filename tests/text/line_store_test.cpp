#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "pty_session.h"
#include "text/line_store.h"

namespace {

using testing_support::TempDir;

// Runs the body in a child process whose console is the normal one, writing to the capture.
testing_support::RunResult run_in_child(const std::function<void()>& body) {
    return testing_support::run_in_child([&] {
        platform::console::reset();
        body();
    });
}

platform::FileName name_of(const std::string& path) {
    static std::string kept;
    kept = path;
    return {platform::cp437::from_utf8(path), kept.c_str()};
}

struct Loaded {
    std::vector<std::string> lines;
    int next_line;
};

Loaded load(const std::string& bytes) {
    TempDir dir;
    platform::memory::reset();
    text::open_text(name_of(dir.write("t.txt", bytes)));
    text::load_lines();
    text::close_text();
    Loaded result{{}, text::next_line()};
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
    text::open_text(name_of(dir.write("t.txt", "a\r\nb\r\n")));
    text::load_lines();
    text::close_text();
    for (int n : {-1, 0, 3, 14999, 15000, 15001, 100000}) {
        EXPECT_FALSE(text::has_line(n)) << n;
        EXPECT_EQ(text::line(n), "") << n;
    }
    EXPECT_EQ(text::line(2), "b");
    text::release_lines();
}

TEST(LineStore, HeapBoundary) {
    const std::string line(255, 'x');
    std::string fits, one_more;
    for (int i = 0; i < 2297; ++i) fits += line + "\r\n";
    one_more = fits + line + "\r\n";
    EXPECT_EQ(load(fits).next_line, 2298);

    TempDir dir;
    const std::string path = dir.write("big.txt", one_more);
    const auto result = run_in_child([&] {
        platform::memory::reset();
        text::open_text(name_of(path));
        text::load_lines();
    });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("\nZu wenig Speicher !\n"), std::string::npos) << result.output;
}

TEST(LineStore, NoRoomForTheTable) {
    TempDir dir;
    const std::string path = dir.write("t.txt", "a\r\n");
    for (std::size_t capacity : {std::size_t{60000}, std::size_t{1000}}) {
        const auto result = run_in_child([&] {
            platform::memory::reset(capacity);
            text::open_text(name_of(path));
            text::load_lines();
        });
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.output.find("\nZu wenig Speicher !\n"), std::string::npos) << result.output;
    }
    // A line needs 2000 bytes free after the table, exactly 2000 being enough.
    for (auto [heap, exit_code] : {std::pair{std::size_t{60000 + 2000}, 2}, {std::size_t{60000 + 1999}, 1}}) {
        const std::size_t capacity = heap;
        EXPECT_EQ(run_in_child([&] {
                      platform::memory::reset(capacity);
                      text::open_text(name_of(path));
                      text::load_lines();
                      std::exit(text::next_line());
                  }).exit_code,
                  exit_code)
            << capacity;
    }
}

namespace {

int open_descriptors() {
    int count = 0;
    for (int fd = 0; fd < 256; ++fd)
        if (fcntl(fd, F_GETFD) != -1) ++count;
    return count;
}

int descriptors_at_start;

// Runs at exit, after the report: says whether the text file is still open.
void say_whether_open() {
    const char* word = open_descriptors() > descriptors_at_start ? "[open]" : "[closed]";
    [[maybe_unused]] auto written = write(1, word, std::strlen(word));
}

} // namespace

TEST(LineStore, TheFileIsClosedBeforeTheLowMemoryReportOnlyWhenALineHasNoRoom) {
    TempDir dir;
    const std::string path = dir.write("t.txt", "a\r\n");
    for (auto [heap, state] : {std::pair{std::size_t{60000}, "[open]"}, {std::size_t{60000 + 1999}, "[closed]"}}) {
        const std::size_t capacity = heap;
        const auto result = run_in_child([&] {
            descriptors_at_start = open_descriptors();
            std::atexit(say_whether_open);
            platform::memory::reset(capacity);
            text::open_text(name_of(path));
            text::load_lines();
        });
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.output.find(std::string("Zu wenig Speicher !\n") + state), std::string::npos)
            << result.output;
    }
}
