// The viewer as a job of a real shell with job control: stopped from outside, sent to the
// background and back, and started in the background.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <termios.h>
#include <unistd.h>

#include "control_sequences.h"
#include "pty_session.h"

using namespace std::chrono_literals;
using testing_support::blatter_binary;
using testing_support::last_private_mode_change;
using testing_support::numbered_text;
using testing_support::PtySession;
using testing_support::TempDir;

namespace {

struct Shell {
    const char* name;
    std::vector<std::string> command;
};

const Shell shells[] = {
    {"bash", {"/usr/bin/env", "PS1=$ ", "HISTFILE=/dev/null", "bash", "--norc", "--noprofile", "-i"}},
    {"dash", {"/usr/bin/env", "PS1=$ ", "dash", "-i"}},
};

// The state letter of /proc/<pid>/stat: R, S, T (stopped) ...
char process_state(int pid) {
    char path[64], stat[512] = {};
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return '?';
    const std::size_t n = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    const char* close = std::strrchr(stat, ')');
    return n > 0 && close != nullptr && close[1] == ' ' ? close[2] : '?';
}

constexpr int alternate_scroll = 1007;

bool raw(const termios& modes) { return (modes.c_lflag & (ICANON | ECHO | ISIG)) == 0; }

class JobControl : public ::testing::TestWithParam<Shell> {
protected:
    void SetUp() override {
        text = dir.write("t.txt", numbered_text(100));
        pid_file = dir.path("pid");
        session.start(GetParam().command);
        ASSERT_TRUE(prompt()) << session.screen().screen_text();
    }

    // The shell is waiting for a command: the cursor after a fresh prompt.
    bool prompt() {
        return session.wait_for([&] {
            const int row = session.screen().cursor_row();
            return session.screen().cursor_column() == 3 && session.row_text(row).rfind("$ ", 0) == 0;
        });
    }
    bool status_shows(const std::string& status) {
        return session.wait_for([&] { return session.screen().alternate_screen() && session.row_contains(25, status); });
    }
    int viewer_pid() {
        int pid = -1;
        session.wait_for([&] {
            std::ifstream file(pid_file);
            return static_cast<bool>(file >> pid);
        });
        return pid;
    }
    // The viewer, back in the foreground: raw, repainted, and moved by a key.
    void expect_viewer_moves(const std::string& from, const std::string& to) {
        ASSERT_TRUE(status_shows(from)) << session.screen().screen_text();
        EXPECT_TRUE(raw(session.tty_modes()));
        EXPECT_FALSE(session.screen().cursor_visible());
        EXPECT_EQ(last_private_mode_change(session.output(), alternate_scroll), 'h');
        EXPECT_TRUE(session.row_contains(1, " KORNBLUM TOOLS"));
        session.send("\x1b[B");
        EXPECT_TRUE(status_shows(to)) << session.screen().screen_text();
    }
    // A stopped job: the shell's screen, not the viewer's.
    void expect_stopped_in_shell(int pid) {
        ASSERT_TRUE(session.wait_for([&] { return process_state(pid) == 'T'; }));
        EXPECT_TRUE(prompt()) << session.screen().screen_text();
        session.settle(300ms);
        EXPECT_EQ(process_state(pid), 'T');
        EXPECT_FALSE(session.screen().alternate_screen()) << session.screen().screen_text();
        EXPECT_TRUE(session.screen().cursor_visible());
        EXPECT_NE(last_private_mode_change(session.output(), alternate_scroll), 'h');
    }
    bool shell_shows(const std::string& text) {
        return session.wait_for([&] { return session.screen().screen_text().find(text) != std::string::npos; });
    }
    // The viewer ended with ESC and left the modes the shell's commands get: canonical, echoing.
    void expect_normal_end() {
        session.send("\x1b");
        ASSERT_TRUE(prompt()) << session.screen().screen_text();
        session.send("echo Ende $?\r");
        EXPECT_TRUE(shell_shows("Ende 0")) << session.screen().screen_text();
        ASSERT_TRUE(prompt()) << session.screen().screen_text();
        session.send("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ' '; echo\r");
        EXPECT_TRUE(shell_shows("icanon echo")) << session.screen().screen_text();
    }

    TempDir dir;
    std::string text;
    std::string pid_file;
    PtySession session;
};

} // namespace

TEST_P(JobControl, StoppedFromOutsideThenBackgroundThenForeground) {
    session.send("sh -c 'echo $$ > " + pid_file + "; exec " + blatter_binary() + " " + text + "'\r");
    const int pid = viewer_pid();
    ASSERT_GT(pid, 0);
    expect_viewer_moves("Zl:00001", "Zl:00002");

    ::kill(pid, SIGTSTP);
    expect_stopped_in_shell(pid);

    // In the background the viewer waits for the terminal, stopped, and draws nothing.
    session.send("bg\r");
    expect_stopped_in_shell(pid);

    session.send("fg\r");
    expect_viewer_moves("Zl:00002", "Zl:00003");
    expect_normal_end();
}

TEST_P(JobControl, StartedInTheBackgroundThenForeground) {
    // It starts once the shell waits for a command with the modes of its line editor.
    session.send("sh -c 'sleep 0.3; exec " + blatter_binary() + " " + text + "' & echo $! > " + pid_file + "\r");
    const int pid = viewer_pid();
    ASSERT_GT(pid, 0);
    session.wait_for([&] { return process_state(pid) == 'T'; }, 2s);
    expect_stopped_in_shell(pid);

    session.send("fg\r");
    expect_viewer_moves("Zl:00001", "Zl:00002");
    expect_normal_end();
}

TEST_P(JobControl, StoppedTwiceAndContinuedInTheForeground) {
    session.send("sh -c 'echo $$ > " + pid_file + "; exec " + blatter_binary() + " " + text + "'\r");
    const int pid = viewer_pid();
    ASSERT_GT(pid, 0);
    expect_viewer_moves("Zl:00001", "Zl:00002");
    for (auto [from, to] : {std::pair{"Zl:00002", "Zl:00003"}, {"Zl:00003", "Zl:00004"}}) {
        ::kill(pid, SIGTSTP);
        expect_stopped_in_shell(pid);
        session.send("fg\r");
        expect_viewer_moves(from, to);
    }
    expect_normal_end();
}

INSTANTIATE_TEST_SUITE_P(Shells, JobControl, ::testing::ValuesIn(shells),
                         [](const auto& info) { return std::string(info.param.name); });
