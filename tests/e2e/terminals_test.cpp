// The viewer on terminals other than an 80x25 xterm: GNU screen, the Linux console's
// repertoire, and the common 80x24 window.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "control_sequences.h"
#include "pty_session.h"

using namespace std::chrono_literals;
using testing_support::blatter_binary;
using testing_support::numbered_text;
using testing_support::status;
using testing_support::PtySession;
using testing_support::TempDir;

namespace {

constexpr int blue = 4, cyan = 6;

bool shows(PtySession& session, int row, const std::string& text) {
    return session.wait_for([&] { return session.row_contains(row, text); }, 5s);
}

// Every cell of the frame has its background: the bars cyan, the text rows blue.
void expect_backgrounds(PtySession& session, int rows, const std::string& when) {
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= 80; ++column) {
            const int expected = row == 1 || row == rows ? cyan : blue;
            ASSERT_EQ(session.cell(column, row).background, expected)
                << when << ": cell " << column << "," << row << "\n" << session.screen().screen_text();
        }
}

// Rows 2 to 24 show the lines from top_line on, of a numbered_text().
void expect_text_rows(PtySession& session, int top_line, const std::string& when) {
    for (int row = 2; row <= 24; ++row)
        EXPECT_TRUE(session.row_contains(row, "Zeile " + std::to_string(top_line + row - 2) + " "))
            << when << ": row " << row << "\n" << session.screen().screen_text();
}

// Runs the program with another TERM, in the session's pseudo-terminal.
std::vector<std::string> with_term(const std::string& term, const std::string& path) {
    return {"/usr/bin/env", "TERM=" + term, blatter_binary(), path};
}

bool has_program(const char* path) { return ::access(path, X_OK) == 0; }

} // namespace

// GNU screen with its default settings erases in the default colours (no bce): every cell
// must still be written in its colour.
TEST(Terminals, GnuScreenShowsEveryCellInItsColour) {
    if (!has_program("/usr/bin/screen")) GTEST_SKIP() << "GNU screen is not installed";
    TempDir dir;
    const std::string path = dir.write("t.txt", numbered_text(100));
    const std::string sockets = dir.path("sockets");
    ::mkdir(sockets.c_str(), 0700);
    // No login record: screen would otherwise report that it cannot write utmp on the last row.
    const std::string config = dir.write("screenrc", "deflogin off\n");
    PtySession session;
    session.start({"/usr/bin/env", "SCREENDIR=" + sockets, "/usr/bin/screen", "-q", "-c", config, blatter_binary(), path});
    ASSERT_TRUE(shows(session, 25, status(1))) << session.screen().screen_text();
    session.settle();
    expect_backgrounds(session, 25, "first frame");
    const struct {
        const char* key;
        const char* name;
        std::string status;
    } steps[] = {
        {"\x1b[6~", "PgDn", status(23)},      {"\x1b[B", "Down", status(24)},
        {"\x1b[1;5D", "Ctrl+Left", status(24, 11)}, {"\x1b[D", "Left", status(24, 12)},
        {"\x1b[C", "Right", status(24, 11)},  {"\x1b[F", "End", status(100, 11)},
        {"\x1b[H", "Home", status(1)},
    };
    for (const auto& step : steps) {
        session.send(step.key);
        ASSERT_TRUE(shows(session, 25, step.status)) << step.name << "\n" << session.screen().screen_text();
        session.settle();
        expect_backgrounds(session, 25, step.name);
    }
    session.send("\x1b");
    EXPECT_GE(session.wait_exit(5s), 0);
}

// A window of 24 rows: the title on its first row, the key bar and the status on its last,
// 22 text rows between; PgDn goes on right after the last row shown.
TEST(Terminals, A24RowWindowKeepsTheKeyBar) {
    TempDir dir;
    const std::string path = dir.write("t.txt", numbered_text(100));
    PtySession session(80, 24);
    session.start({blatter_binary(), path});
    ASSERT_TRUE(shows(session, 24, status(1))) << session.screen().screen_text();
    session.settle();
    EXPECT_TRUE(session.row_contains(1, " KORNBLUM TOOLS"));
    EXPECT_TRUE(session.row_contains(24, " ESC │ ↑↓→← │ Bild↑↓ │ Pos1/Ende"));
    EXPECT_TRUE(session.row_contains(23, "Zeile 22 "));
    expect_backgrounds(session, 24, "first frame");
    session.send("\x1b[6~");
    ASSERT_TRUE(shows(session, 24, status(23))) << session.screen().screen_text();
    EXPECT_TRUE(session.row_contains(2, "Zeile 23 "));
    EXPECT_TRUE(session.row_contains(23, "Zeile 44 "));
    session.send("\x1b[B");
    ASSERT_TRUE(shows(session, 24, status(24)));
    session.settle();
    EXPECT_TRUE(session.row_contains(23, "Zeile 45 ")) << session.screen().screen_text();
    expect_backgrounds(session, 24, "after Down");
}

// The Linux console's entry: no SU/SD, no alternate screen, bright as bold. libvterm
// understands all it is sent, so the screen must come out whole after every kind of move.
TEST(Terminals, TheLinuxConsolesRepertoireDrawsTheSameScreen) {
    TempDir dir;
    const std::string path = dir.write("t.txt", numbered_text(100));
    PtySession session;
    session.start(with_term("linux", path));
    ASSERT_TRUE(shows(session, 25, status(1))) << session.screen().screen_text();
    for (const char* key : {"\x1b[6~", "\x1b[B", "\x1b[B", "\x1b[A", "\x1b[5~", "\x1b[F", "\x1b[H"}) session.send(key);
    ASSERT_TRUE(shows(session, 25, status(1)));
    session.settle();
    expect_text_rows(session, 1, "after the moves");
    expect_backgrounds(session, 25, "after the moves");
    session.send("\x1b");
    EXPECT_EQ(session.wait_exit(5s), 0);
}

// Keys that arrive together move the text by several lines in one frame: an xterm
// scrolls them with SU and SD, and the Linux console, whose entry has neither, must get
// neither, and still show the right rows.
TEST(Terminals, ScrollingByLinesUsesSuAndSdOnlyWhereTheEntryHasThem) {
    TempDir dir;
    const std::string path = dir.write("t.txt", numbered_text(100));
    const struct {
        const char* term;
        bool scroll_lines;
    } terminals[] = {{"xterm-256color", true}, {"linux", false}};
    const struct {
        const char* key;
        int count;
        char final_byte; // of the scroll on a terminal that has it: S up, T down
        int top_line;    // afterwards
    } bursts[] = {
        {"\x1b[B", 3, 'S', 4}, {"\x1b[B", 5, 'S', 9}, {"\x1b[B", 10, 'S', 19}, {"\x1b[A", 3, 'T', 16}, {"\x1b[A", 7, 'T', 9},
    };
    for (const auto& terminal : terminals) {
        PtySession session;
        session.start(with_term(terminal.term, path));
        ASSERT_TRUE(shows(session, 25, status(1))) << terminal.term << "\n" << session.screen().screen_text();
        session.settle();
        session.take_output();
        for (const auto& burst : bursts) {
            std::string keys;
            for (int i = 0; i < burst.count; ++i) keys += burst.key;
            const std::string what = std::string(terminal.term) + ", to line " + std::to_string(burst.top_line);
            session.send(keys);
            ASSERT_TRUE(shows(session, 25, status(burst.top_line))) << what << "\n" << session.screen().screen_text();
            session.settle();
            const std::string output = session.take_output();
            const std::string scroll = "\x1b[" + std::to_string(burst.count) + burst.final_byte;
            if (terminal.scroll_lines) {
                EXPECT_NE(output.find(scroll), std::string::npos) << what << ": no SU or SD";
            }
            EXPECT_EQ(testing_support::sends(output, 'S') || testing_support::sends(output, 'T'), terminal.scroll_lines)
                << what << ": SU or SD sent or not";
            expect_text_rows(session, burst.top_line, what);
        }
        session.send("\x1b");
        EXPECT_EQ(session.wait_exit(5s), 0) << terminal.term;
    }
}
