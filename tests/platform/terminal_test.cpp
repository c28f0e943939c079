/*
 * Runs the demo program in a pseudo-terminal and checks from outside what reaches the terminal:
 * cells, colours, cursor, decoded keys and the state left at exit. Each test has its own
 * PtySession and goes through start_demo before it reads the screen, sends bytes or raises
 * signals. The demo answers in its own time, so the effect of sent keys is awaited with wait_for
 * or wait_exit before it is checked.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <termios.h>

#include "pty_session.h"

using testing_support::PtySession;

namespace {

// Compares the four flag words and the control characters; line speeds are left out.
bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// Starts the demo and waits for its first frame.
void start_demo(PtySession& session, const std::string& argument = "") {
    std::vector<std::string> argv{CONSOLE_FIXTURE};
    if (!argument.empty()) argv.push_back(argument);
    session.start(argv);
    // ASSERT_TRUE needs a void function and leaves only this helper; the calling test runs on
    // after a failure.
    ASSERT_TRUE(session.wait_for([&] { return session.row_contains(3, "ÄÖÜß"); })) << session.screen().screen_text();
}

// Call it after wait_exit, with the modes the terminal had before the demo changed them.
void expect_terminal_handed_back(PtySession& session, const termios& before) {
    EXPECT_TRUE(same_modes(session.tty_modes(), before));
    EXPECT_FALSE(session.screen().alternate_screen());
    EXPECT_TRUE(session.screen().cursor_visible());
}

} // namespace

// PC colours have blue in bit 0 and red in bit 2, ANSI the reverse; bits 1 and 3 stay. PC 1
// becomes 4, PC 14 becomes 8 + 2 + 1 = 11.
int ansi(int pc) { return (pc & 8) | ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

TEST(Terminal, CellsColoursAndGlyphsReachTheTerminal) {
    PtySession session;
    start_demo(session);
    // The write into the last cell scrolled the buffer up one row.
    for (int colour = 0; colour < 16; ++colour) {
        // Colour 9, in column 10, expects background ansi(1) = 4, foreground ansi(6) = 3 and
        // blink, since only three bits are left for the background.
        const auto cell = session.cell(1 + colour, 1);
        EXPECT_EQ(cell.text, "#");
        EXPECT_EQ(cell.background, ansi(colour & 7)) << colour;
        EXPECT_EQ(cell.foreground, ansi(15 - colour)) << colour;
        EXPECT_EQ(cell.blink, colour >= 8) << colour;
    }
    EXPECT_TRUE(session.cell(1, 2).blink);
    EXPECT_EQ(session.cell(1, 2).foreground, 11);
    EXPECT_EQ(session.cell(1, 2).background, 4);
    const std::string glyphs = "ÄÖÜß │╔═╗ ☺↑↓→← ·○⌂ ";
    EXPECT_EQ(session.row_text(3).substr(0, glyphs.size()), glyphs);
    EXPECT_EQ(session.cell(80, 24).text, "Z");
    EXPECT_EQ(session.cell(80, 25).background, 4); // the new bottom row, in 0x1B
    EXPECT_TRUE(session.screen().cursor_visible());
    EXPECT_EQ(session.screen().cursor_column(), 5);
    EXPECT_EQ(session.screen().cursor_row(), 6);
    EXPECT_TRUE(session.screen().alternate_screen());
}

TEST(Terminal, AHiddenCursorIsHidden) {
    PtySession session;
    start_demo(session, "hide");
    EXPECT_FALSE(session.screen().cursor_visible());
}

TEST(Terminal, KeysArriveAsPcKeys) {
    PtySession session;
    start_demo(session);
    session.send("\x1b[A\x1bOB\x1b[5~\x1b[1;5Dz\x1b[2~\x1b[<0;3;4M");
    // The last two sequences sent, Insert and a mouse report, both give xFF, so this text appears
    // only when everything before them has been read.
    EXPECT_TRUE(session.wait_for([&] { return session.row_contains(10, "xFF xFF"); })) << session.screen().screen_text();
    // The four blanks at the end show that no sequence left stray bytes behind as further keys.
    EXPECT_EQ(session.row_text(10).substr(0, 30), "x48 x50 x49 x73 7A xFF xFF    ");
}

TEST(Terminal, AnArrowKeySplitByASlowLinkIsNoEscape) {
    PtySession session;
    start_demo(session);
    session.send("\x1b");
    usleep(30 * 1000);
    session.send("[");
    // The longer pause falls after "[", when the sequence has begun: even then the rest must still
    // be joined to it.
    usleep(300 * 1000);
    session.send("B");
    EXPECT_TRUE(session.wait_for([&] { return session.row_contains(10, "x50"); })) << session.screen().screen_text();
    session.send("\x1b"); // a lone ESC ends the demo after the delay
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(Terminal, HandedBackAfterEveryWayOut) {
    // Empty keys, signal 0 and null last_words each skip their step. An end by SIGTERM or SIGHUP
    // is expected as 128 plus the signal's number, 143 and 129.
    const struct {
        const char* name;
        std::string keys;
        int signal_number;
        int exit_code;
        const char* last_words;
    } cases[] = {
        {"normal end", "q", 0, 0, "bye"},
        {"Ctrl+C", "\x03", 0, 255, "^C"},
        {"SIGINT", "", SIGINT, 255, "^C"},
        {"SIGTERM", "", SIGTERM, 128 + SIGTERM, nullptr},
        {"SIGHUP", "", SIGHUP, 128 + SIGHUP, nullptr},
    };
    for (const auto& c : cases) {
        PtySession run;
        start_demo(run);
        // Without this check, equal modes at the end would also pass for a demo that never changed
        // them.
        EXPECT_FALSE(same_modes(run.tty_modes(), run.initial_tty_modes())) << "raw mode while running";
        if (!c.keys.empty()) run.send(c.keys);
        if (c.signal_number != 0) run.signal(c.signal_number);
        EXPECT_EQ(run.wait_exit(), c.exit_code) << c.name;
        expect_terminal_handed_back(run, run.initial_tty_modes());
        if (c.last_words != nullptr) {
            EXPECT_TRUE(run.row_contains(1, c.last_words)) << c.name << "\n" << run.screen().screen_text();
        }
        if (c.exit_code == 255) {
            // The break must be echoed once, whether it came as a key or as a signal.
            EXPECT_FALSE(run.row_contains(1, "^C^C")) << c.name;
        }
    }
}
