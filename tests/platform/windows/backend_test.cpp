// The Windows backend against the Windows API itself: under wine when cross-built.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/renderer.h"
#include "platform/dos_paths.h"
#include "platform/windows/rendered.h"
#include "platform/windows/wide.h"
#include "viewer/frame.h"

namespace console = platform::console;
namespace files = platform::files;
namespace renderer = platform::renderer;

namespace {

// A fresh directory, made the current one while the test runs.
class InTemporaryDirectory : public ::testing::Test {
protected:
    // A failed ASSERT in here makes googletest skip the test's body, so no test creates files in a
    // directory that is not its own.
    void SetUp() override {
        wchar_t temporary[MAX_PATH];
        ASSERT_NE(::GetTempPathW(MAX_PATH, temporary), 0u);
        ::GetCurrentDirectoryW(MAX_PATH, saved_);
        // The process id keeps test programs that run at the same time apart. The path from
        // GetTempPathW already ends in a backslash.
        directory_ = std::wstring(temporary) + L"blatter-test-" + std::to_wstring(::GetCurrentProcessId());
        ASSERT_TRUE(::CreateDirectoryW(directory_.c_str(), nullptr));
        ASSERT_TRUE(::SetCurrentDirectoryW(directory_.c_str()));
    }
    // The order matters: Windows does not remove a directory that is a process's current one, and
    // RemoveDirectoryW takes only an empty one.
    void TearDown() override {
        ::SetCurrentDirectoryW(saved_);
        // made_ does not tell files from directories, so each name gets both calls; the one that
        // does not fit fails and changes nothing.
        for (const std::wstring& name : made_) {
            ::DeleteFileW((directory_ + L"\\" + name).c_str());
            ::RemoveDirectoryW((directory_ + L"\\" + name).c_str());
        }
        ::RemoveDirectoryW(directory_.c_str());
    }
    // The name is relative to the current directory, which SetUp has set to directory_. TearDown
    // finds the file again by the name recorded here.
    void make_file(const std::wstring& name, const std::string& bytes) {
        const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(file);
        made_.push_back(name);
    }
    void make_directory(const std::wstring& name) {
        ASSERT_TRUE(::CreateDirectoryW(name.c_str(), nullptr));
        made_.push_back(name);
    }
    std::string directory_utf8() const { return platform::windows::wide::to_utf8(directory_); }

    std::wstring directory_;
    wchar_t saved_[MAX_PATH] = {};
    std::vector<std::wstring> made_;
};

} // namespace

// Each of the 65536 pairs of byte and attribute is drawn and read back. Byte n lies in column 1 +
// n % 80 of row 1 + n / 80, so byte 200 is in column 41 of row 3, and the 256 bytes end after 16
// cells of row 4.
TEST(WindowsRenderer, CellsBecomeConsoleCellsWithEveryAttribute) {
    console::reset(true);
    renderer::invalidate();
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int attribute = 0; attribute < 256; ++attribute) {
        console::set_attribute(static_cast<platform::TextAttribute>(attribute));
        console::move_cursor(1, 1);
        console::write_glyphs(bytes);
        renderer::render();
        for (int byte = 0; byte < 256; ++byte) {
            const CHAR_INFO cell = renderer::rendered_cell(1 + byte % 80, 1 + byte / 80);
            ASSERT_EQ(cell.Char.UnicodeChar, platform::cp437::code_point(static_cast<unsigned char>(byte))) << byte;
            ASSERT_EQ(cell.Attributes, attribute) << byte;
        }
    }
    EXPECT_EQ(renderer::rendered_cell(4, 1).Char.UnicodeChar, L'\u2665'); // byte 3
    EXPECT_EQ(renderer::rendered_cell(8, 1).Char.UnicodeChar, L'\u2022'); // byte 7, the bell's glyph
    // The last cell lies outside the 256 written ones, so it still has 0x07 although the last
    // round drew with 0xFF.
    EXPECT_EQ(renderer::rendered_cell(80, 25).Attributes, 0x07);
    console::reset();
}

TEST(WindowsRenderer, OnlyChangedRowsAreWritten) {
    console::reset(true);
    // After invalidate() the next render counts every row as changed, whatever an earlier test
    // left on the screen. The second render finds nothing new and must mark none.
    renderer::invalidate();
    renderer::render();
    for (int row = 1; row <= console::screen_rows; ++row) EXPECT_TRUE(renderer::row_changed(row)) << row;
    renderer::render();
    for (int row = 1; row <= console::screen_rows; ++row) EXPECT_FALSE(renderer::row_changed(row)) << row;
    console::set_attribute(0x1B);
    // One cell in the last column must be enough to mark its row, so a comparison that stops a
    // column early would fail here.
    console::move_cursor(80, 7);
    console::write_text("x");
    console::set_attribute(0x07);
    console::move_cursor(5, 20);
    console::write_text(" "); // same byte, same attribute: no change
    renderer::render();
    for (int row = 1; row <= console::screen_rows; ++row) EXPECT_EQ(renderer::row_changed(row), row == 7) << row;
    console::reset();
}

TEST_F(InTemporaryDirectory, AttributesTellFilesFromDirectories) {
    make_file(L"a.txt", "x");
    make_file(L"\u00C4rger.txt", "y");
    make_directory(L"sub");
    unsigned char attribute = 0xFF;
    ASSERT_TRUE(files::attributes("a.txt", attribute));
    EXPECT_EQ(attribute & files::attribute_directory, 0);
    ASSERT_TRUE(files::attributes("\xC3\x84rger.txt", attribute));
    ASSERT_TRUE(files::attributes("sub", attribute));
    EXPECT_NE(attribute & files::attribute_directory, 0);
    EXPECT_FALSE(files::attributes("fehlt.txt", attribute));
    // Two files fit this pattern, so a lookup that expands wildcards, as FindFirstFileW does,
    // would wrongly succeed.
    EXPECT_FALSE(files::attributes("*.txt", attribute));
}

TEST_F(InTemporaryDirectory, ReadsAFileAndReportsFailures) {
    make_file(L"\u00C4rger.txt", "Zeile 1\r\nZeile 2");
    files::open_for_reading("\xC3\x84rger.txt");
    ASSERT_EQ(files::status(), 0);
    const files::ReadBytes got = files::read_bytes(4096);
    // 7 + 2 + 7 bytes: CR LF comes through as two bytes, not turned into a single line feed.
    ASSERT_EQ(got.count, 16);
    EXPECT_EQ(std::string(got.bytes, 16), "Zeile 1\r\nZeile 2");
    // A count of 0 is the end of the file; a failed read, such as the one after close(), gives -1.
    EXPECT_EQ(files::read_bytes(4096).count, 0);
    files::close();
    EXPECT_EQ(files::status(), 0);
    EXPECT_EQ(files::read_bytes(4096).count, -1);
    EXPECT_NE(files::status(), 0);
    // Asking for the status also clears it, so an error is reported once and the second call gives
    // 0.
    EXPECT_EQ(files::status(), 0);
    files::open_for_reading("fehlt.txt");
    EXPECT_NE(files::status(), 0);
}

TEST_F(InTemporaryDirectory, FullPathStartsFromTheCurrentDirectory) {
    // full_path() returns names in upper case, while directory_ has them as Windows spells them,
    // so the expected prefix goes through resolve() first.
    std::string here = platform::dos_paths::resolve(directory_utf8(), "");
    EXPECT_EQ(files::full_path("a.txt"), here + "\\A.TXT");
    EXPECT_EQ(files::full_path(".\\sub\\..\\a.txt"), here + "\\A.TXT");
    EXPECT_EQ(files::full_path("..\\a.txt"), here.substr(0, here.find_last_of('\\')) + "\\A.TXT");
    const std::string drive = here.substr(0, 2);
    // A drive without a backslash means the current directory on that drive, not its root.
    EXPECT_EQ(files::full_path(drive + "a.txt"), here + "\\A.TXT");
    EXPECT_EQ(files::full_path("\\"), drive + "\\");
}

// The path of 30 bytes stays whole. The one of 41 keeps its drive and its last 23 bytes with three
// dots between, 29 in all; the cut may fall inside a name, as 2026 becomes 26.
TEST(WindowsTitle, ShortenedPathKeepsTheDrive) {
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"C:\\TEXTE\\A.TXT", "C:\\TEXTE\\A.TXT"},
        {"C:\\TEXTE\\BRIEFE\\2026\\A1234.TXT", "C:\\TEXTE\\BRIEFE\\2026\\A1234.TXT"},
        {"C:\\TEXTE\\BRIEFE\\2026\\DEZEMBER\\ANTWORT.TXT", "C:\\...26\\DEZEMBER\\ANTWORT.TXT"},
    };
    for (const auto& c : cases) {
        const auto shown = viewer::shorten_path(c.path, viewer::title_limit);
        EXPECT_EQ(shown.view(), c.shown) << c.path;
        EXPECT_LE(shown.length, viewer::title_limit);
    }
}
