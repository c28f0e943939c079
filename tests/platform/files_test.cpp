#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/files.h"
#include "pty_session.h"

namespace files = platform::files;

// full_path depends on the directory of the whole process, so the fixture moves to a known one and
// goes back afterwards, or later tests would run in /usr/share.
class FullPath : public ::testing::Test {
protected:
    void SetUp() override {
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous_ = here;
        ASSERT_EQ(chdir("/usr/share"), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(previous_.c_str()), 0); }
    std::string previous_;
};

// The names need not exist, as ".." only strips text: from /usr/share two of them reach the root
// and further ones stay there. Case is kept.
TEST_F(FullPath, ResolvesLexically) {
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"a.txt", "/usr/share/a.txt"},
        {"./a.txt", "/usr/share/a.txt"},
        {"../a.txt", "/usr/a.txt"},
        {"../../../../a.txt", "/a.txt"},
        {"x/../y/./a.txt", "/usr/share/y/a.txt"},
        {"x//y///a.txt", "/usr/share/x/y/a.txt"},
        {"/etc/./passwd", "/etc/passwd"},
        {"/..", "/"},
        {"//", "/"},
        {"..", "/usr"},
        {".", "/usr/share"},
        {"Mixed Case.TXT", "/usr/share/Mixed Case.TXT"},
    };
    for (const Case& c : cases) EXPECT_EQ(files::full_path(c.name), c.path) << c.name;
}

TEST(Files, AttributesTellDirectoriesFromFiles) {
    testing_support::TempDir dir;
    dir.write("f", "x");
    // Starts at a value that neither result has, so the 0 for a plain file must really have been
    // stored.
    unsigned char attribute = 0xFF;
    ASSERT_TRUE(files::attributes(dir.path("f").c_str(), attribute));
    EXPECT_EQ(attribute, 0);
    ASSERT_TRUE(files::attributes(dir.dir().c_str(), attribute));
    EXPECT_EQ(attribute, files::attribute_directory);
    EXPECT_FALSE(files::attributes(dir.path("missing").c_str(), attribute));
}

// The system's own code where it gives one; 103 for a file that is not open.
TEST(Files, StatusIsResetByReadingIt) {
    testing_support::TempDir dir;
    files::open_for_reading(dir.path("missing").c_str());
    EXPECT_EQ(files::status(), ENOENT);
    EXPECT_EQ(files::status(), 0);
    EXPECT_EQ(files::read_bytes(1).count, -1); // nothing is open
    EXPECT_EQ(files::status(), 103);
    files::close();
    EXPECT_EQ(files::status(), 103);
    files::open_for_reading(dir.write("f", "x").c_str());
    files::close();
    files::close(); // once closed, not open
    EXPECT_EQ(files::status(), 103);
}

// The system is read in larger blocks; reads of the loader's 4096 bytes still come back in
// order and end where they would end if each went to the system: 4096 bytes up to the last
// part of the file, then the rest, then 0.
TEST(Files, BufferSizedReadsTakeTheFileInOrderToItsEnd) {
    testing_support::TempDir dir;
    std::string bytes(3 * 65536 + 5000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    files::open_for_reading(dir.write("f", bytes).c_str());
    ASSERT_EQ(files::status(), 0);
    std::string read;
    std::vector<long> counts;
    for (files::ReadBytes got; (got = files::read_bytes(4096)).count > 0;) {
        counts.push_back(got.count);
        read.append(got.bytes, static_cast<std::size_t>(got.count));
    }
    EXPECT_EQ(files::status(), 0);
    EXPECT_EQ(read, bytes);
    std::vector<long> expected(bytes.size() / 4096, 4096);
    expected.push_back(static_cast<long>(bytes.size() % 4096));
    EXPECT_EQ(counts, expected);
    files::close();
    EXPECT_EQ(files::status(), 0);
}

TEST(Files, AFailedReadSetsTheStatus) {
    testing_support::TempDir dir;
    files::open_for_reading(dir.dir().c_str()); // a directory opens; reading it fails
    ASSERT_EQ(files::status(), 0);
    EXPECT_EQ(files::read_bytes(4096).count, -1);
    EXPECT_EQ(files::status(), EISDIR);
    files::close();
    EXPECT_EQ(files::status(), 0);
}
