// Every signal that ends the program hands the terminal back first, and the program
// still ends by that signal, as its parent must see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "control_sequences.h"
#include "pty_session.h"

using namespace std::chrono_literals;
using testing_support::blatter_binary;
using testing_support::Emulator;
using testing_support::last_private_mode_change;
using testing_support::numbered_text;
using testing_support::TempDir;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true; // the address sanitizer turns core dumps off
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test for the feature is nested, not joined with &&, because a preprocessor that lacks
// __has_feature could not parse the call.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

constexpr int alternate_scroll = 1007;

// SIGKILL is not listed, as no program can catch it. The load test waits until the program has a
// handler for every entry, so a signal added here must be one the viewer catches.
constexpr int fatal_signals[] = {SIGQUIT, SIGABRT,   SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,  SIGUSR1,
                                 SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGTERM, SIGHUP};

// Compared field by field, with the control characters as a whole; the line discipline and the
// separate speed fields are left out.
bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// The program in a pseudo-terminal of its own, like the shared session, but with its
// wait status whole: killed by a signal is not the same as an exit with 128 + n.
class SignalRun {
public:
    // The argument and environment arrays are built before the fork, so the child only has system
    // calls left to make. They point into strings that outlive the execve, and the fixed
    // environment keeps the tester's own settings out.
    SignalRun(const std::vector<std::string>& arguments, const std::string& directory, bool dump_core) {
        std::vector<std::string> environment{"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
        std::vector<char*> argv, envp;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
        ::tcgetattr(slave_, &before_);
        pid_ = ::fork();
        // In the child setsid must precede TIOCSCTTY, because only a session leader can take a
        // controlling terminal.
        if (pid_ == 0) {
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
            for (int fd = 0; fd < 3; ++fd) ::dup2(slave_, fd);
            ::close(master_);
            ::close(slave_);
            // Soft and hard limit are set together; 0 keeps the runs that do not look for a core
            // from leaving one.
            const rlimit core{dump_core ? RLIM_INFINITY : 0, dump_core ? RLIM_INFINITY : 0};
            ::setrlimit(RLIMIT_CORE, &core);
            // A relative core name lands in this directory. A failure here or in execve ends by
            // exit, not by a signal: 126 gives the wait status 126 * 256 = 32256, which
            // expect_ended_by rejects.
            if (::chdir(directory.c_str()) != 0) ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    // A negative status means the child was not reaped yet, so it is killed and collected here.
    // Once reaped, its number may belong to another process and must not be signalled.
    ~SignalRun() {
        if (status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
        ::close(slave_);
    }

    // The condition is tested before the deadline, so one that already holds succeeds even with no
    // time left. Waiting also reads the terminal, which keeps the screen current and stops the
    // program from blocking on a full buffer.
    bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            read_some(10);
        }
        return true;
    }
    // The program (not the test's own copy before exec) has its handlers for the signals, from /proc.
    bool catching(const std::vector<int>& signal_numbers) const {
        char path[64], line[256];
        std::snprintf(path, sizeof path, "/proc/%d/status", pid_);
        FILE* file = std::fopen(path, "r");
        if (file == nullptr) return false;
        unsigned long long caught = 0;
        bool program = false;
        while (std::fgets(line, sizeof line, file) != nullptr) {
            if (std::strcmp(line, "Name:\tblatter\n") == 0) program = true;
            if (std::strncmp(line, "SigCgt:", 7) == 0) caught = std::strtoull(line + 7, nullptr, 16);
        }
        std::fclose(file);
        // Signal n is bit n - 1 of the hexadecimal mask: SIGQUIT, 3, is 0x4 and SIGTERM, 15, is
        // 0x4000.
        for (int signal_number : signal_numbers)
            if ((caught & (1ull << (signal_number - 1))) == 0) return false;
        return program;
    }
    void signal(int signal_number) const { ::kill(pid_, signal_number); }
    // The raw wait status, -1 when the program is still running at the timeout.
    int wait_status(std::chrono::milliseconds timeout = 5s) {
        // While the child runs, waitpid returns 0 and status_ stays -1, so a call that timed out
        // can be repeated later. wait_for stops at the first success, so the child is reaped just
        // once.
        wait_for([&] { return ::waitpid(pid_, &status_, WNOHANG) == pid_; }, timeout);
        // The last bytes may still be in the terminal after the program has ended. They are read
        // until 20 ms pass without any, or the screen checks would miss the sequences that restore
        // it.
        while (read_some(20)) {
        }
        return status_;
    }

    const Emulator& screen() const { return screen_; }
    // Every byte the program wrote to its terminal.
    const std::string& output() const { return output_; }
    // Feeds bytes to the emulator as if the shell wrote them after the program.
    void shell_writes(const std::string& bytes) { screen_.feed(bytes); }
    termios modes() const {
        termios now{};
        ::tcgetattr(slave_, &now);
        return now;
    }
    const termios& modes_before() const { return before_; }

private:
    bool read_some(int timeout_ms) { return testing_support::read_terminal(master_, timeout_ms, output_, screen_); }

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
    termios before_{};
    Emulator screen_;
    std::string output_;
};

// The terminal as the shell finds it: its modes, normal screen, cursor shown, no alternate
// scroll, and no scroll region left (a line feed on row 24 moves to row 25 instead of scrolling).
void expect_handed_back(SignalRun& run, const std::string& what) {
    EXPECT_TRUE(same_modes(run.modes(), run.modes_before())) << what;
    EXPECT_NE(last_private_mode_change(run.output(), alternate_scroll), 'h') << what;
    EXPECT_FALSE(run.screen().alternate_screen()) << what;
    EXPECT_TRUE(run.screen().cursor_visible()) << what;
    run.shell_writes("\x1b[24;1HX\r\nY");
    EXPECT_EQ(run.screen().row_text(24).substr(0, 1), "X") << what << "\n" << run.screen().screen_text();
    EXPECT_EQ(run.screen().row_text(25).substr(0, 1), "Y") << what;
}

// The signal number only has a meaning once WIFSIGNALED holds, hence the ASSERT; it leaves this
// helper, not the calling test.
void expect_ended_by(int status, int signal_number, const std::string& what) {
    ASSERT_TRUE(WIFSIGNALED(status)) << what << ": status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number) << what;
}

class Signals : public ::testing::Test {
protected:
    TempDir dir;
};

} // namespace

TEST_F(Signals, EachEndsTheViewerByItselfAfterHandingTheTerminalBack) {
    const std::string path = dir.write("t.txt", numbered_text(100));
    for (int signal_number : fatal_signals) {
        const std::string what = strsignal(signal_number);
        SignalRun run({blatter_binary(), path}, dir.dir(), false);
        ASSERT_TRUE(run.wait_for([&] { return run.screen().row_contains(25, "Zl:00001 Sp:001"); })) << what;
        EXPECT_FALSE(same_modes(run.modes(), run.modes_before())) << what << ": raw while viewing";
        EXPECT_EQ(last_private_mode_change(run.output(), alternate_scroll), 'h') << what << ": while viewing";
        run.signal(signal_number);
        const int status = run.wait_status();
        expect_ended_by(status, signal_number, what);
        expect_handed_back(run, what);
    }
}

TEST_F(Signals, EachEndsTheLoadByItself) {
    const std::string path = dir.path("large.txt");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    // The file is one hole, so its 2147483648 bytes take up hardly any disk. The leading 2L keeps
    // the product in long; as int it would overflow.
    ASSERT_EQ(ftruncate(fd, 2L * 1024 * 1024 * 1024), 0); // takes seconds to read
    close(fd);
    for (int signal_number : fatal_signals) {
        const std::string what = strsignal(signal_number);
        SignalRun run({blatter_binary(), path}, dir.dir(), false);
        // All of them: a sanitizer catches some before the program does.
        ASSERT_TRUE(run.wait_for([&] { return run.catching({std::begin(fatal_signals), std::end(fatal_signals)}); }))
            << what;
        // Sent only after the handlers are in place; earlier, the default action would end the
        // program and the test would not exercise them.
        run.signal(signal_number);
        const int status = run.wait_status();
        expect_ended_by(status, signal_number, what);
        expect_handed_back(run, what);
    }
}

TEST_F(Signals, ACoreIsStillDumped) {
    if (sanitized) GTEST_SKIP() << "the address sanitizer turns core dumps off";
    const std::string path = dir.write("t.txt", numbered_text(100));
    for (int signal_number : {SIGQUIT, SIGSEGV, SIGABRT}) {
        // A fresh run for each signal, this time with the core limit lifted.
        SignalRun run({blatter_binary(), path}, dir.dir(), true);
        ASSERT_TRUE(run.wait_for([&] { return run.screen().row_contains(25, "Zl:00001 Sp:001"); }));
        run.signal(signal_number);
        const int status = run.wait_status();
        expect_ended_by(status, signal_number, strsignal(signal_number));
        EXPECT_TRUE(WCOREDUMP(status)) << strsignal(signal_number);
        expect_handed_back(run, strsignal(signal_number));
        ::unlink(dir.path("core").c_str());
    }
}

// nohup and a shell's background jobs hand signals on ignored: they stay so.
TEST_F(Signals, OnesIgnoredAtStartStayIgnored) {
    const std::string path = dir.write("t.txt", numbered_text(100));
    // An ignored signal stays ignored across exec, while a caught one would go back to its
    // default. exec also keeps the process number, so the signals below reach the viewer and not a
    // shell.
    SignalRun run({"/bin/sh", "-c", "trap '' HUP USR1 PIPE TERM; exec \"$0\" \"$1\"", blatter_binary(), path}, dir.dir(),
                  false);
    ASSERT_TRUE(run.wait_for([&] { return run.screen().row_contains(25, "Zl:00001 Sp:001"); }));
    for (int signal_number : {SIGHUP, SIGUSR1, SIGPIPE, SIGTERM}) run.signal(signal_number);
    // The timeout is the expected result here: -1 says that none of the four signals ended the
    // viewer within 300 ms.
    EXPECT_EQ(run.wait_status(300ms), -1) << "still running";
    // SIGQUIT is not in the trap list, so it must still end the viewer and hand the terminal back.
    run.signal(SIGQUIT);
    expect_ended_by(run.wait_status(), SIGQUIT, "SIGQUIT");
    expect_handed_back(run, "SIGQUIT");
}
