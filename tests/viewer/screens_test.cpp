// Whole screens of the real program, as a terminal shows them, against golden pictures
// in viewer/screens. With BLATTER_UPDATE_SCREENS=1 a run writes what it saw into the
// files instead (and skips); read the difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pty_session.h"

using namespace testing_support;

namespace {

const std::string ctrl_left = "\x1b[1;5D";

struct Case {
    const char* name; // the golden screen is viewer/screens/<name>.txt
    std::vector<std::string> keys;
};

const Case cases[] = {
    {"start", {}},
    {"end", {"\x1b[F"}},
    {"column_160", std::vector<std::string>(16, ctrl_left)},
    {"window_80x24", {"\x1b[6~"}},
};

std::string screen_file(const Case& c) { return std::string(SCREENS_DIR) + "/" + c.name + ".txt"; }

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Screens : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(Screens, AsGolden) {
    const Case& c = GetParam();
    Picture expected;
    std::string error;
    ASSERT_TRUE(read_picture(screen_file(c), expected, error)) << error;
    // The title shows the last 25 bytes of the full path, which this test chooses, so the
    // picture holds wherever the temporary directory lies.
    TempDir dir;
    dir.make_directory("texte");
    const std::string path = dir.write(screens_sample_path, screens_sample_text());
    // The keys go only to a program that shows its first page, wherever the terminal's
    // size puts its status.
    PtySession session(expected.columns, expected.rows);
    session.start({blatter_binary(), path});
    ASSERT_TRUE(session.wait_for([&] { return session.screen().screen_text().find("Zl:00001 Sp:001") != std::string::npos; }))
        << session.screen().screen_text();
    for (const std::string& key : c.keys) session.send(key);
    session.wait_for([&] { return same_picture(picture_of(session.screen(), expected.title), expected); },
                     std::chrono::seconds(3));
    session.settle();
    const Picture actual = picture_of(session.screen(), expected.title);
    if (std::getenv("BLATTER_UPDATE_SCREENS") != nullptr) {
        std::ofstream(screen_file(c)) << format_picture(actual);
        GTEST_SKIP() << "written to " << screen_file(c);
    }
    EXPECT_TRUE(same_picture(actual, expected)) << "\n" << side_by_side(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(Viewer, Screens, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
