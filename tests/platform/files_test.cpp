#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

#include "platform/files.h"
#include "pty_session.h"

namespace files = platform::files;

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
    unsigned char attribute = 0xFF;
    ASSERT_TRUE(files::attributes(dir.path("f").c_str(), attribute));
    EXPECT_EQ(attribute, 0);
    ASSERT_TRUE(files::attributes(dir.dir().c_str(), attribute));
    EXPECT_EQ(attribute, files::attribute_directory);
    EXPECT_FALSE(files::attributes(dir.path("missing").c_str(), attribute));
}

TEST(Files, StatusIsResetByReadingIt) {
    testing_support::TempDir dir;
    files::open_for_reading(dir.path("missing").c_str());
    EXPECT_NE(files::status(), 0);
    EXPECT_EQ(files::status(), 0);
    char byte;
    EXPECT_EQ(files::read_bytes(&byte, 1), -1); // nothing is open
    EXPECT_NE(files::status(), 0);
}
