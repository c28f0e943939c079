#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/key_decoder.h"
#include "pty_session.h"
#include "viewer/browse.h"
#include "viewer/frame.h"

using testing_support::blatter_binary;
using testing_support::end_screen_first_line;
using testing_support::end_screen_second_line;
using testing_support::numbered_text;
using testing_support::status;
using testing_support::open_viewer;
using testing_support::PtySession;
using testing_support::TempDir;

namespace {

constexpr int blue = 4, cyan = 6, black = 0, yellow = 11, light_cyan = 14;

bool shows_status(PtySession& session, const std::string& expected) {
    return session.wait_for([&] { return session.row_contains(25, expected); }, std::chrono::seconds(3));
}

std::string row_from(PtySession& session, int row, int column, std::size_t length) {
    std::string text;
    for (int c = column; c < column + static_cast<int>(length); ++c) text += session.cell(c, row).text;
    return text;
}

std::vector<std::string> repeated(const std::string& key, int count, const std::string& then = "") {
    std::vector<std::string> keys(static_cast<std::size_t>(count), key);
    if (!then.empty()) keys.push_back(then);
    return keys;
}

} // namespace

TEST(Viewer, TheFrame) {
    // A full path of 30 bytes, the longest shown whole: the name makes up the length.
    TempDir dir;
    ASSERT_LE(dir.dir().size(), 24u);
    const std::string name = std::string(30 - dir.dir().size() - 5, 'a') + ".txt";
    dir.write(name, "Hallo\r\n");
    PtySession session;
    ASSERT_TRUE(open_viewer(session, name, dir.dir())) << session.screen().screen_text();
    // Row 1: label, the full path centred, FREEWARE; black on cyan.
    const std::string path = dir.path(name);
    ASSERT_EQ(path.size(), 30u);
    EXPECT_EQ(row_from(session, 1, 1, 15), " KORNBLUM TOOLS");
    EXPECT_EQ(row_from(session, 1, 29, 30), path);
    EXPECT_EQ(row_from(session, 1, 72, 8), "FREEWARE");
    for (int column : {1, 28, 59, 80}) {
        EXPECT_EQ(session.cell(column, 1).background, cyan) << column;
        EXPECT_EQ(session.cell(column, 1).foreground, black) << column;
    }
    // Row 25: the key help and the status field.
    EXPECT_EQ(row_from(session, 25, 1, 32), " ESC │ ↑↓→← │ Bild↑↓ │ Pos1/Ende");
    EXPECT_EQ(session.cell(2, 25).background, cyan);
    EXPECT_EQ(row_from(session, 25, 65, 16), status(1) + " ");
    for (int column : {65, 79, 80}) {
        EXPECT_EQ(session.cell(column, 25).background, cyan) << column;
        EXPECT_EQ(session.cell(column, 25).foreground, yellow) << column;
    }
    EXPECT_EQ(session.cell(64, 25).foreground, black);
    // The text rows, light cyan on blue, to the end of the screen.
    EXPECT_EQ(row_from(session, 2, 1, 6), "Hallo ");
    for (int row : {2, 3, 24})
        for (int column : {1, 79, 80}) {
            EXPECT_EQ(session.cell(column, row).background, blue) << column << "," << row;
            EXPECT_EQ(session.cell(column, row).text, row == 2 && column == 1 ? "H" : " ");
        }
    EXPECT_EQ(session.cell(1, 2).foreground, light_cyan);
    EXPECT_FALSE(session.screen().cursor_visible());
    EXPECT_TRUE(session.screen().alternate_screen());
}

TEST(Viewer, ALongPathIsShortenedToItsTail) {
    TempDir dir;
    const std::string name = "ein-recht-langer-dateiname.txt";
    dir.write(name, "x\r\n");
    PtySession session;
    ASSERT_TRUE(open_viewer(session, name, dir.dir())) << session.screen().screen_text();
    const std::string full = dir.path(name);
    const std::string shown = "/..." + full.substr(full.size() - 25);
    EXPECT_EQ(row_from(session, 1, 29, 29), shown);
    EXPECT_EQ(session.cell(28, 1).text, " ");
    EXPECT_EQ(session.cell(57, 1).text, shown.substr(shown.size() - 1));
    EXPECT_EQ(session.cell(58, 1).text, " ");
}

TEST(Viewer, ThePage) {
    TempDir dir;
    std::string wide;
    for (int i = 1; i <= 255; ++i) wide += static_cast<char>('0' + i % 10);
    const std::string text = "a\tb\r\n" + wide + "\r\nkurz\r\n\x84\x94\x81\xE1\r\nzwei\nteile\r\nende\r\n";
    PtySession session;
    ASSERT_TRUE(open_viewer(session, dir.write("t.txt", text))) << session.screen().screen_text();
    EXPECT_EQ(row_from(session, 2, 1, 4), "a○b ");
    EXPECT_EQ(row_from(session, 3, 1, 80), wide.substr(0, 79) + " ");
    EXPECT_EQ(row_from(session, 5, 1, 5), "äöüß ");
    // A lone LF does not end a line: it shows as its glyph.
    EXPECT_EQ(row_from(session, 6, 1, 11), "zwei◙teile ");
    EXPECT_EQ(row_from(session, 7, 1, 5), "ende ");
    for (int row = 8; row <= 24; ++row) EXPECT_EQ(session.row_text(row), std::string(80, ' ')) << row;
    EXPECT_EQ(session.cell(40, 24).background, blue);

    // Column 160: bytes 160 to 238 of the wide line, the short lines blank.
    for (int i = 0; i < 16; ++i) session.send("\x1b[1;5D");
    ASSERT_TRUE(shows_status(session, status(1, 160)));
    EXPECT_EQ(row_from(session, 3, 1, 80), wide.substr(159, 79) + " ");
    EXPECT_EQ(session.row_text(4), std::string(80, ' '));
    EXPECT_EQ(session.cell(1, 4).background, blue);
}

// Bell, backspace, line feed and carriage return in a line or a file name show as their
// glyphs: the line stays on its row, the bars stay whole, nothing rings.
TEST(Viewer, ControlBytesShowAsGlyphs) {
    TempDir dir;
    const std::string name = "n\x07\x08\n\r.txt";
    dir.write(name, numbered_text(22) + "A\x07" "B\x08" "C\nD\r\n");
    PtySession session;
    session.start({blatter_binary(), name}, dir.dir());
    ASSERT_TRUE(session.wait_for([&] { return session.row_contains(25, status(1)); })) << session.screen().screen_text();
    session.settle();
    EXPECT_EQ(session.take_output().find('\a'), std::string::npos);
    EXPECT_EQ(row_from(session, 24, 1, 8), "A•B◘C◙D ");
    EXPECT_EQ(session.cell(8, 24).background, blue);
    EXPECT_NE(session.row_text(1).find("n•◘◙♪.txt"), std::string::npos) << session.row_text(1);
    EXPECT_EQ(row_from(session, 1, 72, 8), "FREEWARE");
    EXPECT_EQ(row_from(session, 25, 1, 32), " ESC │ ↑↓→← │ Bild↑↓ │ Pos1/Ende");
    EXPECT_EQ(row_from(session, 25, 65, 15), status(1));
}

TEST(Viewer, Navigation) {
    const struct {
        const char* name;
        int lines;
        std::vector<std::string> keys;
        int top_line, first_column;
        const char* top_row; // what row 2 begins with; "" for a blank row
    } cases[] = {
        {"10 lines, Down at the top", 10, {"\x1b[B", "\x1b[A", "\x1b[A"}, 1, 1, "Zeile 1 "},
        {"10 lines, PgDn", 10, {"\x1b[6~"}, 10, 1, "Zeile 10 "},
        {"10 lines, End", 10, {"\x1b[F"}, 10, 1, "Zeile 10 "},
        {"100 lines, PgDn five times", 100, {"\x1b[6~", "\x1b[6~", "\x1b[6~", "\x1b[6~", "\x1b[6~"}, 100, 1, "Zeile 100 "},
        {"100 lines, Down stops at 79", 100, {"\x1b[F", "\x1b[5~", "\x1b[B", "\x1b[B", "\x1b[B"}, 79, 1, "Zeile 79 "},
        {"44 lines, PgDn twice: a blank page", 44, {"\x1b[6~", "\x1b[6~"}, 45, 1, ""},
        {"44 lines, PgDn three times", 44, {"\x1b[6~", "\x1b[6~", "\x1b[6~"}, 44, 1, "Zeile 44 "},
        {"empty text, End", 0, {"\x1b[F"}, 0, 1, ""},
        {"empty text, End then PgUp", 0, {"\x1b[F", "\x1b[5~"}, 1, 1, ""},
        {"Ctrl+Left to the limit", 10, repeated("\x1b[1;5D", 17), 1, 160, ""},
        {"Left and Right by one", 10, {"\x1b[1;5D", "\x1b[1;5D", "\x1b[C", "\x1b[D", "\x1b[D"}, 1, 22, ""},
        {"Left at 160 does nothing", 10, repeated("\x1b[1;5D", 16, "\x1b[D"), 1, 160, ""},
        {"Right at 1 does nothing", 10, {"\x1b[C", "\x1b[D", "\x1b[C", "\x1b[C"}, 1, 1, "Zeile 1 "},
        {"Ctrl+Right from 5", 10, {"\x1b[D", "\x1b[D", "\x1b[D", "\x1b[D", "\x1b[1;5C"}, 1, 1, "Zeile 1 "},
        {"Home resets the column", 100, {"\x1b[6~", "\x1b[D", "\x1b[D", "\x1b[H"}, 1, 1, "Zeile 1 "},
        {"a burst in one write", 100, {std::string("\x1b[B\x1b[B\x1b[B\x1b[6~\x1bOB\x1b[Dxyz")}, 27, 2, "eile 27 "},
    };
    for (const auto& c : cases) {
        TempDir dir;
        PtySession session;
        ASSERT_TRUE(open_viewer(session, dir.write("t.txt", numbered_text(c.lines)))) << session.screen().screen_text();
        for (const std::string& key : c.keys) session.send(key);
        EXPECT_TRUE(shows_status(session, status(c.top_line, c.first_column)))
            << c.name << "\n" << session.screen().screen_text();
        const std::string expected = *c.top_row == 0 ? std::string(80, ' ') : std::string(c.top_row);
        EXPECT_TRUE(session.wait_for([&] { return row_from(session, 2, 1, expected.size()) == expected; }))
            << c.name << "\n" << session.screen().screen_text();
    }
}

TEST(Viewer, EveryEncodingOfTheKeys) {
    const struct {
        const char* bytes;
        int top_line, first_column;
    } steps[] = {
        {"\x1b[B", 2, 1},    {"\x1bOB", 3, 1},    {"\x1b[A", 2, 1},    {"\x1bOA", 1, 1},
        {"\x1b[6~", 23, 1},  {"\x1b[5~", 1, 1},   {"\x1b[F", 100, 1},  {"\x1b[H", 1, 1},
        {"\x1bOF", 100, 1},  {"\x1bOH", 1, 1},    {"\x1b[4~", 100, 1}, {"\x1b[1~", 1, 1},
        {"\x1b[8~", 100, 1}, {"\x1b[7~", 1, 1},   {"\x1b[D", 1, 2},    {"\x1bOD", 1, 3},
        {"\x1b[C", 1, 2},    {"\x1bOC", 1, 1},    {"\x1b[1;5D", 1, 11}, {"\x1bOd", 1, 21},
        {"\x1b[1;5C", 1, 11}, {"\x1bOc", 1, 1},
    };
    TempDir dir;
    PtySession session;
    ASSERT_TRUE(open_viewer(session, dir.write("t.txt", numbered_text(100)))) << session.screen().screen_text();
    for (const auto& step : steps) {
        session.send(step.bytes);
        EXPECT_TRUE(shows_status(session, status(step.top_line, step.first_column))) << step.bytes + 1;
    }
}

TEST(Viewer, AKeyThatChangesNothingWritesNothing) {
    // Each key is read on its own, then comes a fence, Down, whose frame is known: the
    // output up to the fence's status must be that frame alone. Up leads back each time.
    const std::string down = "\x1b[B", up = "\x1b[A";
    TempDir dir;
    PtySession session;
    ASSERT_TRUE(open_viewer(session, dir.write("t.txt", numbered_text(100)))) << session.screen().screen_text();
    // The frames of Down and Up from the state after an Up, each waited for in full once.
    auto whole_frame = [&](const std::string& key, int top_line) {
        session.send(key);
        EXPECT_TRUE(shows_status(session, status(top_line)));
        session.settle();
        return session.take_output();
    };
    whole_frame(down, 2);
    whole_frame(up, 1);
    const std::string down_frame = whole_frame(down, 2);
    const std::string up_frame = whole_frame(up, 1);
    ASSERT_FALSE(down_frame.empty());
    // What came until the status shows and at least the frame's length has come.
    auto output_through = [&](const std::string& frame, int top_line) {
        session.wait_for([&] { return session.row_contains(25, status(top_line)) && session.output().size() >= frame.size(); });
        return session.take_output();
    };
    for (const char* key : {"\x1b[A", "x", "\x1b[C", "\x1b[1;5C", "\x1bOP", "\x1b[2~", " ", "\x1b[<0;5;5M"}) {
        const std::string shown = key + (key[0] == '\x1b' ? 1 : 0);
        EXPECT_TRUE(session.send_and_wait_idle(key)) << shown;
        session.send(down);
        EXPECT_EQ(output_through(down_frame, 2), down_frame) << shown;
        session.send(up);
        ASSERT_EQ(output_through(up_frame, 1), up_frame) << shown;
    }
}

// Keys already waiting move the view without a frame each: a burst in one write goes out as
// one frame, byte for byte that of one key to the same place; a burst longer than
// most_keys_per_frame shows its progress once on the way. Each frame is one write.
TEST(Viewer, KeysAlreadyWaitingGoOutAsOneFrame) {
    const std::string down = "\x1b[B", page_down = "\x1b[6~", home = "\x1b[H";
    TempDir dir;
    PtySession session;
    ASSERT_TRUE(open_viewer(session, dir.write("t.txt", numbered_text(1000)))) << session.screen().screen_text();
    // What the keys write, read in one write to the program, once it waits again; and how
    // many writes it took.
    auto output_of = [&](const std::string& keys, int top_line, std::uint64_t& writes) {
        const std::uint64_t before = session.write_calls();
        EXPECT_TRUE(session.send_and_wait_idle(keys)) << top_line;
        writes = session.write_calls() - before;
        EXPECT_TRUE(shows_status(session, status(top_line))) << session.screen().screen_text();
        session.settle();
        return session.take_output();
    };
    std::uint64_t writes = 0;
    // Each from line 1 after Home's frame from line 23.
    output_of(page_down, 23, writes);
    output_of(home, 1, writes);
    const std::string page_down_frame = output_of(page_down, 23, writes);
    EXPECT_EQ(writes, 1u);
    output_of(home, 1, writes);
    std::string burst;
    for (int i = 0; i < viewer::page_step; ++i) burst += down;
    EXPECT_EQ(output_of(burst, 23, writes), page_down_frame);
    EXPECT_EQ(writes, 1u);
    // Down and Up again, waiting together: the position is the one shown, nothing is written.
    EXPECT_EQ(output_of(down + "\x1b[A", 23, writes), "");
    EXPECT_EQ(writes, 0u);
    // Past the bound: one frame on the way, one at the end.
    burst.clear();
    for (int i = 0; i < viewer::most_keys_per_frame + 10; ++i) burst += down;
    output_of(burst, 23 + viewer::most_keys_per_frame + 10, writes);
    EXPECT_EQ(writes, 2u);
}

// The first bytes of a key that are still on their way hold back no page: the keys before
// them are shown at once, and the key they start still counts when the rest comes. The
// whole keys fill the keyboard's first read, so that the start of the arrow is read later.
TEST(Viewer, AKeyOnlyPartlyArrivedHoldsBackNoPage) {
    const std::string page_down = "\x1b[6~";
    TempDir dir;
    PtySession session;
    ASSERT_TRUE(open_viewer(session, dir.write("t.txt", numbered_text(1000)))) << session.screen().screen_text();
    constexpr int pages = static_cast<int>(platform::posix::key_decoder::queue_capacity / 4);
    std::string keys;
    for (int i = 0; i < pages; ++i) keys += page_down;
    session.send(keys + "\x1b[");
    const int top_line = 1 + pages * viewer::page_step;
    ASSERT_TRUE(shows_status(session, status(top_line))) << session.screen().screen_text();
    EXPECT_TRUE(session.row_contains(2, "Zeile " + std::to_string(top_line) + " ")) << session.screen().screen_text();
    session.send("B");
    EXPECT_TRUE(shows_status(session, status(top_line + 1))) << session.screen().screen_text();
}

TEST(Viewer, EscapeEndsWithTheEndScreen) {
    TempDir dir;
    PtySession session;
    ASSERT_TRUE(open_viewer(session, dir.write("t.txt", numbered_text(100)))) << session.screen().screen_text();
    session.send("\x1b[B\x1b");
    EXPECT_EQ(session.wait_exit(), 0);
    for (int row : {1, 2}) {
        const std::string& line = row == 1 ? end_screen_first_line : end_screen_second_line;
        EXPECT_EQ(row_from(session, row, 1, line.size() + 1), line + " ");
    }
    EXPECT_EQ(session.row_text(3), std::string(80, ' '));
    EXPECT_EQ(session.cell(1, 1).background, -1);
    EXPECT_EQ(session.cell(1, 1).foreground, -1);
    EXPECT_TRUE(session.screen().cursor_visible());
    EXPECT_FALSE(session.screen().alternate_screen());
    EXPECT_EQ(session.screen().cursor_row(), 3);
    termios now = session.tty_modes(), before = session.initial_tty_modes();
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_iflag, before.c_iflag);
    EXPECT_EQ(now.c_oflag, before.c_oflag);
}
