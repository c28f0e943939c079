// Standard input and output redirected, closed, or without a terminal at all: the full
// screen and the keys stay on the controlling terminal, the closing lines go to
// standard output.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "pty_session.h"

using namespace std::chrono_literals;
using testing_support::banner;
using testing_support::blatter_binary;
using testing_support::numbered_text;
using testing_support::PtySession;
using testing_support::TempDir;

namespace {

// A redirected file is read raw, so its tail must match these two lines with plain line feeds,
// byte for byte.
const std::string end_lines = "BLATTER ist nun beendet\nBLATTER Info's mit dem Aufruf: BLATTER /?\n";

bool screen_contains(const PtySession& session, const std::string& text) {
    return session.screen().screen_text().find(text) != std::string::npos;
}

// A file that cannot be opened gives an empty text, so a missing output file shows up as a failed
// comparison in the test.
std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The size test has to come first: for a text shorter than the tail the subtraction would wrap
// around and compare would throw.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// on_terminal wants the closing lines on the screen; in_file wants them at the end of OUT and not
// on the screen; nowhere only wants them absent from the screen.
enum class EndLines { on_terminal, in_file, nowhere };

// Run as `sh -c COMMAND blatter TEXT OUT`.
const struct Redirection {
    const char* name;
    // The shell numbers the arguments after the command from $0: the viewer is $0, the text $1,
    // the output file $2. With exec the viewer replaces the shell, and in the pipe it is the last
    // command, so either way the exit code seen is the viewer's own.
    const char* command;
    int exit_code;
    EndLines end_lines;
} redirections[] = {
    {"input from /dev/null", "exec \"$0\" \"$1\" < /dev/null", 0, EndLines::on_terminal},
    {"input from a pipe", "echo Daten | \"$0\" \"$1\"", 0, EndLines::on_terminal},
    {"input closed", "exec \"$0\" \"$1\" <&-", 0, EndLines::on_terminal},
    {"output to a file", "exec \"$0\" \"$1\" > \"$2\"", 0, EndLines::in_file},
    {"input and output redirected", "exec \"$0\" \"$1\" < /dev/null > \"$2\" 2>&1", 0, EndLines::in_file},
    // The closing lines cannot be written: no normal end.
    {"output closed", "exec \"$0\" \"$1\" >&-", 1, EndLines::nowhere},
    {"output to a full disk", "exec \"$0\" \"$1\" > /dev/full", 1, EndLines::nowhere},
};

} // namespace

TEST(Redirections, TheViewerRunsOnTheTerminalAndItsLastLinesGoToStandardOutput) {
    TempDir dir;
    const std::string text = dir.write("t.txt", numbered_text(100));
    for (const Redirection& r : redirections) {
        // The rows share one path, so the file is removed first and closing lines found in it come
        // from this row's run.
        const std::string out = dir.path("out.txt");
        ::unlink(out.c_str());
        PtySession session;
        session.start({"/bin/sh", "-c", r.command, blatter_binary(), text, out});
        ASSERT_TRUE(session.wait_for([&] { return session.row_contains(25, "Zl:00001 Sp:001"); }))
            << r.name << "\n" << session.screen().screen_text();
        EXPECT_TRUE(session.screen().alternate_screen()) << r.name;
        EXPECT_TRUE(session.row_contains(1, " KORNBLUM TOOLS")) << r.name;
        session.send("\x1b[B");
        EXPECT_TRUE(session.wait_for([&] { return session.row_contains(25, "Zl:00002"); })) << r.name;
        session.send("\x1b");
        EXPECT_EQ(session.wait_exit(), r.exit_code) << r.name;
        EXPECT_FALSE(session.screen().alternate_screen()) << r.name;
        EXPECT_TRUE(session.screen().cursor_visible()) << r.name;
        // Comparing the two truth values checks both directions: the lines must appear for
        // on_terminal and must not appear otherwise.
        EXPECT_EQ(screen_contains(session, "BLATTER ist nun beendet"), r.end_lines == EndLines::on_terminal)
            << r.name << "\n" << session.screen().screen_text();
        if (r.end_lines == EndLines::in_file) {
            EXPECT_TRUE(ends_with(file_text(out), end_lines)) << r.name;
        }
    }
}

// The reader has gone when the closing lines come: SIGPIPE, as for any program in a pipe.
TEST(Redirections, APipeWhoseReaderHasGoneEndsTheViewerBySigpipe) {
    TempDir dir;
    PtySession session;
    // Without pipefail the pipeline would report the status of true, which is 0. As true exits
    // without reading, the pipe has lost its reader by the time ESC ends the viewer; SIGPIPE is
    // 13, so 141 is expected.
    session.start({"/bin/bash", "-c", "set -o pipefail; \"$0\" \"$1\" | true", blatter_binary(),
                   dir.write("t.txt", numbered_text(100))});
    ASSERT_TRUE(session.wait_for([&] { return session.row_contains(25, "Zl:00001 Sp:001"); }));
    session.send("\x1b");
    EXPECT_EQ(session.wait_exit(), 128 + SIGPIPE); // the shell's status for a program killed by it
    EXPECT_FALSE(session.screen().alternate_screen());
}

TEST(Redirections, WithoutAControllingTerminalTheViewerIsRefusedInOneLine) {
    TempDir dir;
    const std::string text = dir.write("t.txt", numbered_text(100));
    PtySession session;
    // setsid starts the viewer in a new session, which has no controlling terminal, though its
    // output still reaches the pseudo-terminal. -w makes setsid wait and pass on the viewer's exit
    // code.
    session.start({"/usr/bin/setsid", "-w", blatter_binary(), text});
    EXPECT_EQ(session.wait_exit(), 1);
    EXPECT_FALSE(session.screen().alternate_screen());
    const std::string refusal = "BLATTER braucht ein Terminal für die Anzeige";
    // One column more than the message is compared, so a longer message that merely begins with it
    // fails.
    EXPECT_EQ(session.row_text(1).substr(0, refusal.size() + 1), refusal + " ");
    EXPECT_EQ(session.row_text(2), std::string(80, ' '));

    // The reports that come before the screen are unchanged.
    PtySession missing;
    // Again without a controlling terminal, yet the report must be about the file: it is looked
    // for before the terminal is needed.
    missing.start({"/usr/bin/setsid", "-w", blatter_binary(), dir.path("fehlt.txt")});
    EXPECT_EQ(missing.wait_exit(), 1);
    EXPECT_TRUE(missing.row_contains(1, banner.substr(0, 20)));
    EXPECT_TRUE(missing.row_contains(2, "FEHLT.TXT wurde nicht gefunden")) << missing.screen().screen_text();
}
