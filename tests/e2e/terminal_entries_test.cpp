// What the terminal's own entry decides: a terminal that cannot address the cursor is
// refused before the screen changes, and one that addresses it in a form of its own
// gets that form and the same screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "control_sequences.h"
#include "pty_session.h"

using namespace std::chrono_literals;
using namespace testing_support;

namespace {

const std::string refusal = "BLATTER kann auf diesem Terminal den Cursor nicht setzen (TERM prüfen)";

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

bool has_entry(const std::string& term) { return run_program({"infocmp", term}).exit_code == 0; }

// Entries whose cursor addressing is HVP (CSI row;column f), which libvterm reads as CUP:
// one with little more than that, and an xterm's with only its cup replaced.
constexpr const char* hvp_entries = R"(
hvp-bare|cursor addressing by HVP and colours,
	am, xenl, colors#16, cols#80, lines#25,
	cup=\E[%i%p1%d;%p2%df, civis=\E[?25l, cnorm=\E[?25h,
	setaf=\E[3%p1%dm, setab=\E[4%p1%dm, sgr0=\E[m,
xterm-hvp|an xterm that is told to address the cursor by HVP,
	cup=\E[%i%p1%d;%p2%df, use=xterm-256color,
)";

struct HvpCase {
    const char* term;
    const char* screen; // the golden screen, viewer/screens/<screen>.txt
    const char* keys;
};

} // namespace

// TERM=dumb and a glass tty: one German line on the terminal, exit code 1, the terminal's
// modes as they were; nothing else written, so no alternate screen and no frame.
TEST(TerminalEntries, WithoutCursorAddressingTheViewerRefusesInOneLine) {
    TempDir dir;
    const std::string path = dir.write("t.txt", numbered_text(30));
    for (const char* term : {"dumb", "glasstty"}) {
        ASSERT_TRUE(has_entry(term)) << "no terminfo entry " << term << " (ncurses-term)";
        PtySession session;
        session.start({"/usr/bin/env", std::string("TERM=") + term, blatter_binary(), path});
        EXPECT_EQ(session.wait_exit(5s), 1) << term;
        EXPECT_EQ(session.output(), refusal + "\r\n") << term;
        EXPECT_TRUE(session.row_contains(1, refusal)) << term << "\n" << session.screen().screen_text();
        EXPECT_TRUE(same_modes(session.tty_modes(), session.initial_tty_modes())) << term;
    }
}

// The entry is compiled with tic; the viewer must address the cursor by the entry's HVP
// only, never by CUP (not even to home it), and show the golden screens.
TEST(TerminalEntries, OwnCursorAddressingShowsTheGoldenScreens) {
    TempDir dir;
    const std::string source = dir.write("hvp.src", hvp_entries);
    const std::string terminfo = dir.make_directory("terminfo");
    ASSERT_EQ(run_program({"tic", "-o", terminfo, source}).exit_code, 0) << "tic could not compile the entries";
    dir.make_directory("texte");
    const std::string path = dir.write(screens_sample_path, screens_sample_text());
    const HvpCase cases[] = {
        {"hvp-bare", "start", ""},
        {"hvp-bare", "end", "\x1b[F"},
        {"xterm-hvp", "start", ""},
        {"xterm-hvp", "end", "\x1b[F"},
    };
    for (const HvpCase& c : cases) {
        const std::string what = std::string(c.term) + ", " + c.screen;
        Picture expected;
        std::string error;
        ASSERT_TRUE(read_picture(std::string(SCREENS_DIR) + "/" + c.screen + ".txt", expected, error)) << error;
        PtySession session(expected.columns, expected.rows);
        session.start({"/usr/bin/env", "TERMINFO=" + terminfo, std::string("TERM=") + c.term, blatter_binary(), path});
        ASSERT_TRUE(session.wait_for([&] { return session.screen().screen_text().find(status(1)) != std::string::npos; }))
            << what << "\n" << session.screen().screen_text();
        session.send(c.keys);
        session.wait_for([&] { return same_picture(picture_of(session.screen(), expected.title), expected); }, 3s);
        session.settle();
        const Picture actual = picture_of(session.screen(), expected.title);
        EXPECT_TRUE(same_picture(actual, expected)) << what << "\n" << side_by_side(expected, actual);
        const std::string output = session.take_output();
        EXPECT_TRUE(sends(output, 'f', 2, true)) << what << ": no HVP sent";
        EXPECT_FALSE(sends(output, 'H')) << what << ": CUP sent";
        session.send("\x1b");
        EXPECT_EQ(session.wait_exit(5s), 0) << what;
    }
}

// An entry without civis and cnorm (vt100, ansi) gets no cursor sequence at all, from the
// first frame to the end screen; an xterm's gets both, which shows the run reached them.
TEST(TerminalEntries, CursorHiddenAndShownOnlyWhereTheEntrySaysHow) {
    TempDir dir;
    const std::string path = dir.write("t.txt", numbered_text(100));
    const struct {
        const char* term;
        bool cursor_sequences;
    } terminals[] = {{"xterm-256color", true}, {"vt100", false}, {"ansi", false}};
    for (const auto& terminal : terminals) {
        PtySession session;
        session.start({"/usr/bin/env", std::string("TERM=") + terminal.term, blatter_binary(), path});
        ASSERT_TRUE(session.wait_for([&] { return session.row_contains(25, status(1)); })) << terminal.term;
        session.send("\x1b[6~");
        ASSERT_TRUE(session.wait_for([&] { return session.row_contains(25, status(23)); })) << terminal.term;
        session.send("\x1b");
        EXPECT_EQ(session.wait_exit(5s), 0) << terminal.term;
        const std::string& output = session.output();
        EXPECT_TRUE(session.screen().screen_text().find(end_screen_first_line) != std::string::npos) << terminal.term;
        const bool hidden = output.find("\x1b[?25l") != std::string::npos;
        const bool shown = output.find("\x1b[?25h") != std::string::npos;
        if (terminal.cursor_sequences) EXPECT_TRUE(hidden && shown) << terminal.term;
        else EXPECT_EQ(output.find("\x1b[?25"), std::string::npos) << terminal.term;
    }
}

// xterm's alternate scroll goes on with the viewer's screen and off with it where the entry
// is of xterm's kin, and is never named to a terminal whose entry is not.
TEST(TerminalEntries, AlternateScrollOnlyWhileTheScreenShowsAndOnlyOnXtermsKin) {
    TempDir dir;
    const std::string path = dir.write("t.txt", numbered_text(100));
    constexpr int alternate_scroll = 1007;
    const struct {
        const char* term;
        bool alternate_scroll;
    } terminals[] = {{"xterm-256color", true}, {"xterm", true},   {"linux", false},
                     {"screen", false},        {"tmux-256color", false}, {"vt100", false}};
    for (const auto& terminal : terminals) {
        PtySession session;
        session.start({"/usr/bin/env", std::string("TERM=") + terminal.term, blatter_binary(), path});
        ASSERT_TRUE(session.wait_for([&] { return session.row_contains(25, status(1)); })) << terminal.term;
        EXPECT_EQ(last_private_mode_change(session.output(), alternate_scroll), terminal.alternate_scroll ? 'h' : 0)
            << terminal.term;
        session.send("\x1b");
        EXPECT_EQ(session.wait_exit(5s), 0) << terminal.term;
        EXPECT_EQ(last_private_mode_change(session.output(), alternate_scroll), terminal.alternate_scroll ? 'l' : 0)
            << terminal.term;
    }
}
