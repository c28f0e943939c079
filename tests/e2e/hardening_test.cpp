// Unusual files, and a terminal that is resized, flooded, suspended or closed.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "pty_session.h"

using namespace std::chrono_literals;
using testing_support::blatter_binary;
using testing_support::numbered_text;
using testing_support::open_viewer;
using testing_support::PtySession;
using testing_support::run_program;
using testing_support::run_viewer;
using testing_support::TempDir;

namespace {

using testing_support::banner;
using testing_support::end_screen;
constexpr int nobody = 65534;

// The size is compared first because the subtraction would wrap for a text shorter than the tail.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The viewer draws in its own process, so a row is polled until the text appears; false means the
// timeout passed first.
bool shows(PtySession& session, int row, const std::string& text, std::chrono::milliseconds timeout = 3s) {
    return session.wait_for([&] { return session.row_contains(row, text); }, timeout);
}

// The whole frame is right for a terminal of the session's size: on a shorter one the key
// bar keeps the last row.
void expect_frame_fits(PtySession& session, const std::string& status) {
    // The ASSERT macros leave only this helper, not the calling test, which goes on after a
    // failure here.
    const int columns = session.columns(), rows = session.rows();
    const int key_bar_row = rows < 25 ? rows : 25;
    for (int row = 1; row <= rows && row <= 25; ++row)
        for (int column = 1; column <= columns; ++column) {
            const auto cell = session.cell(column, row);
            if (column > 80) {
                ASSERT_EQ(cell.text, " ") << column << "," << row;
                ASSERT_EQ(cell.background, -1) << column << "," << row;
            } else {
                // Terminals number colours in ANSI order, where cyan is 6 and blue is 4; the
                // viewer's attributes 0x30 and 0x1F hold the same backgrounds as 3 and 1.
                const int expected = row == 1 || row == key_bar_row ? 6 : 4;
                ASSERT_EQ(cell.background, expected) << column << "," << row << "\n" << session.screen().screen_text();
            }
        }
    for (int row = 26; row <= rows; ++row) ASSERT_EQ(session.row_text(row), std::string(static_cast<std::size_t>(columns), ' '));
    // Below 80 by 25 the texts may be cut, so only the backgrounds are checked there and status
    // goes unused.
    if (columns >= 80 && rows >= 25) {
        EXPECT_TRUE(session.row_contains(25, status)) << session.screen().screen_text();
        EXPECT_TRUE(session.row_contains(1, " KORNBLUM TOOLS"));
    }
}

} // namespace

TEST(UnusualFiles, EachEndsWithTheRightReportOrView) {
    TempDir dir;
    // The length is passed because the text begins with a NUL byte, where a plain C string would
    // end. The bytes also hold an escape sequence that would clear a terminal if it were sent as
    // it is.
    const std::string binary = dir.write("binary.bin", std::string("\0\x01\xff\r\n\0\0\x1b[2J\r\nend", 15));
    const auto shown = run_viewer({binary});
    EXPECT_EQ(shown.exit_code, 0);
    EXPECT_TRUE(ends_with(shown.output, end_screen));

    const auto null_device = run_viewer({"/dev/null"});
    EXPECT_EQ(null_device.exit_code, 0);
    EXPECT_TRUE(ends_with(null_device.output, end_screen));

    // As root, the open fails only for another user, who must reach the program too.
    const std::string locked = dir.write("locked.txt", "geheim\r\n");
    chmod(locked.c_str(), 0);
    // Others need search permission on the directory to get as far as the file, so that the file's
    // own mode is what refuses the open.
    chmod(dir.dir().c_str(), 0755);
    const bool root = geteuid() == 0;
    const std::string program = root ? testing_support::reachable_copy_of_blatter(dir.dir()) : blatter_binary();
    const auto refused = run_program({program, locked}, "", "", root ? nobody : -1);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.output, banner + "Fehler beim Öffnen von " + locked + "\n");
}

TEST(UnusualFiles, AFileThatComesAndGoesIsReportedOrShownNeverCrashes) {
    TempDir dir;
    const std::string path = dir.path("flicker.txt");
    std::atomic<bool> stop{false};
    // Writes and removes the file without pause until stop is set, so that the runs below meet it
    // at changing moments.
    std::thread flicker([&] {
        while (!stop) {
            dir.write("flicker.txt", "da\r\n");
            unlink(path.c_str());
        }
    });
    // Each run sees the file, or misses it at the check, or loses it between check and open.
    // A run that shows the file is ended by hanging its terminal up, at once. The hangup
    // may reach it as the end of its input first: then the end screen is written before
    // the signal ends it.
    std::string upper_path = path;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : upper_path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string missing = banner + upper_path + " wurde nicht gefunden\n";
    const std::string unopened = banner + "Fehler beim Öffnen von " + path + "\n";
    for (int i = 0; i < 200; ++i) {
        const auto result = run_viewer({path}, "");
        // A hangup gives 128 + 1 = 129 and allows no output or one that ends with the end screen.
        // Exit code 1 must come with exactly one of the two reports; another message or code fails
        // the run.
        const bool expected = result.exit_code == 128 + SIGHUP
                                  ? result.output.empty() || ends_with(result.output, end_screen)
                            : result.exit_code == 1 && (result.output == missing || result.output == unopened);
        // Records the failure and carries on. A fatal assertion would return with the thread still
        // joinable, and its destructor would then terminate the whole test program.
        if (!expected) ADD_FAILURE() << "run " << i << ", exit code " << result.exit_code << ":\n" << result.output;
    }
    stop = true;
    flicker.join();
}

TEST(UnusualFiles, AHugeSingleLineIsReadThrough) {
    TempDir dir;
    const std::string path = dir.path("huge.txt");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    // ftruncate extends the file without writing data, and the gap reads as NUL bytes. The L keeps
    // the product out of int, whose largest value is one less than 2 GiB.
    ASSERT_EQ(ftruncate(fd, 2L * 1024 * 1024 * 1024), 0); // 2 GiB of NUL bytes, no line end
    // The 14 bytes replace the last 14 NULs, so the size stays 2 GiB and the first line is
    // 2147483634 bytes long.
    ASSERT_EQ(pwrite(fd, "\r\nzweite Zeile", 14, 2L * 1024 * 1024 * 1024 - 14), 14);
    close(fd);
    PtySession session;
    session.start({blatter_binary(), path});
    // The page appears only after the first line has been read to its end, hence the long timeout.
    ASSERT_TRUE(shows(session, 25, "Zl:00001 Sp:001", 60s)) << session.screen().screen_text();
    EXPECT_TRUE(session.row_contains(3, "zweite Zeile"));
    session.send("\x1b");
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(UnusualFiles, ControlCEndsAReadThatWaitsForEver) {
    TempDir dir;
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    PtySession session;
    session.start({blatter_binary(), fifo});
    // Ctrl+C must not come before the program has its handler in place, or the signal's default
    // action would end it with another status.
    ASSERT_TRUE(session.wait_catching(SIGINT));
    ASSERT_TRUE(session.wait_blocked()); // in the open, which waits for a writer
    session.send("\x03");
    EXPECT_EQ(session.wait_exit(2s), 255);
    // The terminal itself echoes the key as ^C; finding it in row 1 shows that no frame had been
    // drawn yet.
    EXPECT_TRUE(session.row_contains(1, "^C"));
    EXPECT_EQ(session.tty_modes().c_lflag, session.initial_tty_modes().c_lflag);

    // A writer that never ends its line: the read waits, and Ctrl+C still ends it.
    PtySession waiting;
    waiting.start({blatter_binary(), fifo});
    ASSERT_TRUE(waiting.wait_catching(SIGINT));
    // Opening a fifo for writing blocks until a reader has it open, so after this the viewer is
    // past its own open.
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "angefangen", 10), 10);
    ASSERT_TRUE(waiting.wait_blocked()); // in the read, which waits for the line's end
    waiting.send("\x03");
    EXPECT_EQ(waiting.wait_exit(2s), 255);
    // The writer is closed only after the exit: closing it earlier would give the viewer an end of
    // file, and the read would end without Ctrl+C.
    close(writer);
}

TEST(UnusualFiles, ControlCWhileALargeFileLoads) {
    TempDir dir;
    const std::string path = dir.path("large.txt");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    // The size makes loading last long enough for the key to arrive in the middle of it.
    ASSERT_EQ(ftruncate(fd, 2L * 1024 * 1024 * 1024), 0);
    close(fd);
    PtySession session;
    session.start({blatter_binary(), path});
    ASSERT_TRUE(session.wait_catching(SIGINT));
    session.send("\x03");
    EXPECT_EQ(session.wait_exit(2s), 255);
    // Whether or not the full screen had been started, the terminal must be back on its normal
    // screen with the cursor showing.
    EXPECT_FALSE(session.screen().alternate_screen());
    EXPECT_TRUE(session.screen().cursor_visible());
    const termios now = session.tty_modes(), before = session.initial_tty_modes();
    EXPECT_EQ(now.c_lflag, before.c_lflag);
}

// The viewer on a text of 100 lines.
class TerminalAbuse : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so each test can rely on a
    // drawn first page.
    void SetUp() override { ASSERT_TRUE(open_viewer(session, dir.write("t.txt", numbered_text(100)))); }
    // Members are destroyed in reverse order: the session goes before the directory that holds its
    // file.
    TempDir dir;
    PtySession session;
};

TEST_F(TerminalAbuse, AResizeStormEndsOnOneFrameAtTheLastSize) {
    session.send("\x1b[B\x1b[B");
    ASSERT_TRUE(shows(session, 25, "Zl:00003"));
    // Widths run from 40 to 109 and heights from 10 to 39, sent without waiting, so that new sizes
    // arrive while older ones are still being handled.
    for (int i = 0; i < 200; ++i) session.resize(40 + i % 70, 10 + i % 30);
    session.resize(100, 30);
    session.settle(300ms);
    expect_frame_fits(session, "Zl:00003 Sp:001");
    EXPECT_TRUE(session.row_contains(2, "Zeile 3"));
}

TEST_F(TerminalAbuse, ShrunkToNothingAndGrownBack) {
    for (auto [columns, rows] : {std::pair{20, 5}, {1, 1}, {0, 0}, {60, 25}, {80, 24}}) {
        session.resize(columns, rows);
        session.settle(200ms);
        ASSERT_TRUE(session.running()) << columns << "x" << rows;
        if (columns >= 20) expect_frame_fits(session, "");
        session.send("\x1b[B");
    }
    EXPECT_EQ(session.row_text(1).substr(0, 15), " KORNBLUM TOOLS");
    session.resize(80, 25);
    ASSERT_TRUE(shows(session, 25, "Zl:00006 Sp:001")) << session.screen().screen_text();
    session.settle(200ms);
    expect_frame_fits(session, "Zl:00006 Sp:001");
    EXPECT_TRUE(session.row_contains(2, "Zeile 6"));
}

TEST_F(TerminalAbuse, RandomBytesAndEndlessSequencesNeitherQuitNorGrow) {
    // The fixed seed makes the generator give the same numbers in each run, so a failure can be
    // repeated.
    std::mt19937 random(20261220);
    std::string noise;
    for (int i = 0; i < 20000; ++i) {
        char byte = static_cast<char>(random() & 0xFF);
        if (byte == '\x1b' || byte == '\x03') byte = 'x'; // the two keys that end the viewer
        noise += byte;
        // After about one byte in 50 comes a complete control sequence. Its last byte lies between
        // 0x40 and 0x7E, the range that ends such a sequence, so no ESC is left standing alone as
        // a key.
        if (random() % 50 == 0) noise += "\x1b[" + std::to_string(random() % 1000) + static_cast<char>(0x40 + random() % 0x3F);
    }
    // Growth from the viewer's own peak: a sanitizer's or a tool's share stays out of it,
    // and a decoder that kept the endless sequence would grow by its megabyte.
    const long peak_at_start = session.peak_memory_kb();
    ASSERT_GT(peak_at_start, 0);
    session.send(noise);
    // A sequence of 1048576 digits without a final byte. Keeping it would cost about 1024 kB, well
    // over the 256 kB allowed below.
    session.send("\x1b[" + std::string(1 << 20, '7'));
    session.settle(300ms);
    ASSERT_TRUE(session.running());
    EXPECT_LT(session.peak_memory_kb() - peak_at_start, 256) << "kB, from " << peak_at_start << " kB";
    session.send("~\x1b[H\x1b[B");
    EXPECT_TRUE(shows(session, 25, "Zl:00002 Sp:001")) << session.screen().screen_text();
    session.send("\x1b");
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(TerminalClosed, TheRunEndsPromptly) {
    TempDir dir;
    const std::string path = dir.write("t.txt", numbered_text(100));
    PtySession hung_up;
    ASSERT_TRUE(open_viewer(hung_up, path));
    hung_up.close_terminal();
    // Exit code 128 + SIGHUP shows that the hangup ended the run.
    EXPECT_EQ(hung_up.wait_exit(2s), 128 + SIGHUP);

    // Under nohup the hangup is ignored; the failing read ends the viewer instead.
    PtySession ignoring;
    // The words after the script become $0 and $1, here the program and the path. An ignored
    // signal stays ignored across exec, and exec puts the viewer in the shell's place, so the exit
    // code is the viewer's own.
    ignoring.start({"/bin/sh", "-c", "trap '' HUP; exec \"$0\" \"$1\"", blatter_binary(), path});
    ASSERT_TRUE(ignoring.wait_for([&] { return ignoring.row_contains(25, "Zl:00001"); }));
    ignoring.close_terminal();
    EXPECT_EQ(ignoring.wait_exit(2s), 0);
}

TEST(TerminalSuspended, FromOutsideAndContinued) {
    TempDir dir;
    PtySession session;
    session.start_as_job({blatter_binary(), dir.write("t.txt", numbered_text(100))});
    ASSERT_TRUE(shows(session, 25, "Zl:00001 Sp:001")) << session.screen().screen_text();
    session.send("\x1b[B");
    ASSERT_TRUE(shows(session, 25, "Zl:00002"));
    session.signal(SIGTSTP);
    ASSERT_TRUE(session.wait_stopped());
    session.settle(100ms);
    // While the viewer is stopped, the terminal belongs to the shell: normal screen, visible
    // cursor and the original input modes.
    EXPECT_FALSE(session.screen().alternate_screen());
    EXPECT_TRUE(session.screen().cursor_visible());
    EXPECT_EQ(session.tty_modes().c_lflag, session.initial_tty_modes().c_lflag);

    // The size changes while the viewer is stopped, so on continuing it must draw for 90 by 30 and
    // not for the size it knew.
    session.resize(90, 30);
    session.signal(SIGCONT);
    ASSERT_TRUE(session.wait_for([&] { return session.screen().alternate_screen() && session.row_contains(25, "Zl:00002"); }))
        << session.screen().screen_text();
    session.settle(200ms);
    expect_frame_fits(session, "Zl:00002 Sp:001");
    EXPECT_FALSE(session.screen().cursor_visible());
    // The modes must differ from the initial ones again; otherwise the terminal would hold keys
    // back until a line end.
    EXPECT_NE(session.tty_modes().c_lflag, session.initial_tty_modes().c_lflag);
    session.send("\x1b[B");
    EXPECT_TRUE(shows(session, 25, "Zl:00003"));
    session.send("\x1b");
    EXPECT_EQ(session.wait_exit(), 0);
}
