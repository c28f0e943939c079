#include "platform/terminal.h"
#include "platform/posix/terminfo.h"
#include "platform/posix/tty.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/escapes.h"
#include "platform/output.h"

namespace platform::terminal {
namespace {

constexpr int default_columns = 80;
constexpr int default_rows = 25;
constexpr int exit_code_break = 255;
constexpr int exit_code_signal_base = 128;

// Everything the terminal session must remember to hand the terminal back.
struct Session {
    termios saved{};
    volatile sig_atomic_t raw = 0;         // the saved modes must be put back
    volatile sig_atomic_t full_screen = 0; // the alternate screen is showing
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t stop_requested = 0;
    bool output_raw = false;               // standard output is the tty put in raw mode
    int wake_pipe[2] = {-1, -1};           // signal handlers wake the key wait through it
};

Session session;

// Built at compile time so that restore() only has to write it.
constexpr std::string_view leave_parts[] = {escapes::reset_scroll_region, escapes::reset_attributes,
                                            escapes::show_cursor, escapes::leave_alternate_screen};
constexpr std::size_t leave_length = [] {
    std::size_t length = 0;
    for (auto part : leave_parts) length += part.size();
    return length;
}();
constexpr std::array<char, leave_length> leave_sequence = [] {
    std::array<char, leave_length> bytes{};
    std::size_t i = 0;
    for (auto part : leave_parts)
        for (char c : part) bytes[i++] = c;
    return bytes;
}();

void wake() {
    const int saved_errno = errno;
    const char byte = 0;
    if (session.wake_pipe[1] >= 0) [[maybe_unused]] auto ignored = ::write(session.wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

void on_interrupt(int) { break_off(); }

void on_termination(int signal_number) {
    restore();
    ::_exit(exit_code_signal_base + signal_number);
}

void on_resize(int) {
    session.resized = 1;
    wake();
}

void on_stop(int) {
    session.stop_requested = 1;
    wake();
}

void on_continue(int) {
    session.continued = 1;
    wake();
}

void install(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocking read returns and sees the event
    ::sigaction(signal_number, &action, nullptr);
}

termios raw_modes(termios modes_now) {
    modes_now.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes_now.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes_now.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes_now.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes_now.c_cflag |= CS8;
    modes_now.c_cc[VMIN] = 1;
    modes_now.c_cc[VTIME] = 0;
    return modes_now;
}

// Raw mode: Ctrl+C arrives as byte 3, output is passed through untouched.
void take_keyboard() {
    if (!::isatty(STDIN_FILENO)) return;
    if (!session.raw) {
        if (::tcgetattr(STDIN_FILENO, &session.saved) != 0) return;
    }
    const termios raw = raw_modes(session.saved);
    // TCSANOW keeps keys typed ahead.
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) session.raw = 1;
    struct stat input {}, output {};
    session.output_raw = session.raw && ::fstat(STDIN_FILENO, &input) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
                       S_ISCHR(output.st_mode) && input.st_rdev == output.st_rdev;
}

void take_terminal() {
    take_keyboard();
    // Goes out with the first frame, in the same write.
    output::append(escapes::enter_alternate_screen);
    session.full_screen = 1;
}

// Hands the terminal back, stops, and takes it again when continued.
void suspend() {
    restore();
    install(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    install(SIGTSTP, on_stop);
    take_terminal();
}

} // namespace

void install_signal_handlers() {
    if (session.wake_pipe[0] < 0 && ::pipe(session.wake_pipe) == 0) {
        for (int end : session.wake_pipe) {
            ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
            ::fcntl(end, F_SETFD, FD_CLOEXEC);
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
    install(SIGINT, on_interrupt);
    install(SIGTERM, on_termination);
    // Started with nohup: a hangup stays ignored, and the failing read ends the run.
    struct sigaction hangup {};
    if (::sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN) install(SIGHUP, on_termination);
}

Readiness prepare_full_screen() {
    // Without an entry the built-in xterm profile applies, which can address the cursor.
    if (terminfo::load() && terminfo::string("cup").empty()) return Readiness::no_cursor_addressing;
    return Readiness::ready;
}

void enter_full_screen() {
    take_terminal();
    install(SIGWINCH, on_resize);
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
}

void restore() {
    if (session.full_screen) {
        session.full_screen = 0;
        // Starts with ESC, which also ends any sequence a signal cut short.
        write_all(leave_sequence.data(), leave_sequence.size());
    }
    if (session.raw) {
        session.raw = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &session.saved);
    }
}

void break_off() {
    restore();
    // On a terminal the line discipline may already have echoed "^C": write over it.
    static constexpr char on_terminal[] = "\r^C\n";
    const bool terminal = ::isatty(STDOUT_FILENO) != 0;
    write_all(on_terminal + (terminal ? 0 : 1), sizeof on_terminal - (terminal ? 1 : 2));
    ::_exit(exit_code_break);
}

// Only write and poll: signal handlers use it too.
void write_all(const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

void write_error(const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

bool line_feed_keeps_column() { return session.raw && session.output_raw; }

Size size() {
    winsize window{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0 && ::ioctl(STDIN_FILENO, TIOCGWINSZ, &window) != 0)
        return {default_columns, default_rows};
    // A terminal that reports no size at all has not been told one.
    if (window.ws_col == 0 && window.ws_row == 0) return {default_columns, default_rows};
    return {window.ws_col, window.ws_row};
}

Wait wait_for_input(int timeout_ms) {
    for (;;) {
        if (session.stop_requested) {
            session.stop_requested = 0;
            suspend();
            session.continued = 0;
            return Wait::resumed;
        }
        if (session.continued) {
            session.continued = 0;
            // Whoever stopped us may have changed the tty modes meanwhile.
            if (session.raw) {
                const termios raw = raw_modes(session.saved);
                ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
            }
            return Wait::resumed;
        }
        if (session.resized) {
            session.resized = 0;
            return Wait::resized;
        }
        pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {session.wake_pipe[0], POLLIN, 0}};
        const int count = ::poll(ready, session.wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
        if (count < 0 && errno == EINTR) continue;
        if (count == 0) return Wait::timeout;
        if (count > 0 && ready[1].revents != 0) {
            char drained[64];
            while (::read(session.wake_pipe[0], drained, sizeof drained) > 0) {
            }
            if (ready[0].revents == 0) continue;
        }
        return Wait::input; // readable, ended or failed: the read tells which
    }
}

bool input_pending() {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0;
}

std::size_t read_input(char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, capacity);
        if (count > 0) return static_cast<std::size_t>(count);
        if (count < 0 && errno == EINTR) continue;
        return 0;
    }
}

} // namespace platform::terminal
