#include "platform/terminal.h"
#include "platform/posix/capabilities.h"
#include "platform/unix_descriptors.h"
#include "platform/posix/signals.h"
#include "platform/posix/system.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#endif

#include "platform/posix/escapes.h"
#include "platform/posix/output.h"

namespace platform::terminal {
namespace {

namespace capabilities = posix::capabilities;
namespace escapes = posix::escapes;
namespace output = posix::output;
namespace signals = posix::signals;

constexpr int default_columns = 80;
constexpr int default_rows = 25;
constexpr int no_descriptor = -1;
constexpr char controlling_terminal[] = "/dev/tty";

// Everything the terminal session must remember to hand the terminal back.
struct Session {
    termios saved{};                          // the modes found when the program first owned the terminal
    bool saved_valid = false;
    volatile sig_atomic_t raw = 0;            // the saved modes must be put back
    volatile sig_atomic_t full_screen = 0;    // the alternate screen is showing
    volatile sig_atomic_t screen_owned = 0;   // from enter_full_screen to restore: frames go to the screen
    volatile sig_atomic_t output_failed = 0;
    bool found = false;                       // the terminal has been looked for
    bool keyboard_lost = false;               // the terminal could not be taken or has gone away
    int tty = no_descriptor;                  // the controlling terminal: keys and the full screen
    bool linux_console = false;
    bool output_is_terminal = false;          // standard output at start
};

Session session;

// What hands the screen back, built from the terminal's profile before the screen is
// taken, so that restore() (a signal handler too) only has to write it.
struct LeaveSequence {
    static constexpr std::size_t capacity = 256;
    char bytes[capacity];
    std::size_t length = 0;

    void add(std::string_view part) {
        for (char c : part)
            if (length < capacity) bytes[length++] = c;
    }
};

constinit LeaveSequence leave_sequence{};

// Starts with ESC, which also ends any sequence a signal cut short. A terminal without an
// alternate screen is cleared instead, so that no frame is left behind.
void prepare_leave_sequence(const capabilities::Profile& profile) {
    LeaveSequence sequence;
    if (profile.scroll_region) sequence.add(escapes::reset_scroll_region);
    sequence.add(profile.reset_attributes.view());
    sequence.add(profile.show_cursor.view());
    if (profile.alternate_scroll) sequence.add(escapes::disable_alternate_scroll);
    if (!profile.leave_full_screen.empty()) {
        sequence.add(profile.leave_full_screen.view());
    } else if (profile.erase_display) {
        sequence.add(escapes::cursor_home);
        sequence.add(escapes::clear_screen_after_home);
    }
    leave_sequence = sequence;
}

// Writes all bytes; false on a failure, with errno telling which. Only write and poll:
// signal handlers use it too.
bool write_to(int descriptor, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(descriptor, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd ready{descriptor, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

void write_to_screen(std::string_view bytes) {
    // A terminal that fails a write has gone away; the keyboard then ends the run.
    if (!write_to(session.tty, bytes.data(), bytes.size())) session.keyboard_lost = true;
}

// tcsetattr() again when a signal interrupted it.
bool set_modes(const termios& modes) {
    for (;;) {
        if (::tcsetattr(session.tty, TCSANOW, &modes) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// True when another process group owns the terminal; false when this one does, or when
// the terminal is not the controlling one and has no owner to ask about.
bool in_background() {
    const pid_t owner = ::tcgetpgrp(session.tty);
    return owner > 0 && owner != ::getpgrp();
}

termios raw_modes(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

bool is_linux_console(int descriptor) {
#ifdef __linux__
    char request = TIOCL_GETSHIFTSTATE;
    return ::ioctl(descriptor, TIOCLINUX, &request) == 0;
#else
    (void)descriptor;
    return false;
#endif
}

// The keys and the screen are the controlling terminal's, as other full-screen programs
// have them, whatever standard input and output are: a pipe, a file, closed.
// No controlling terminal leaves tty at no_descriptor.
void find_terminal() {
    session.found = true;
    int descriptor;
    do descriptor = ::open(controlling_terminal, O_RDWR | O_NOCTTY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    session.tty = descriptors::above_standard(descriptor);
}

// A job in the background is stopped by SIGTTOU at tcdrain() until its shell brings it
// to the foreground; SIGCONT's handler then interrupts the call and the loop asks again.
// Fails when the terminal is gone or can never be had (an orphaned background job).
bool wait_for_foreground() {
    while (in_background()) {
        if (::tcdrain(session.tty) == 0) return true; // SIGTTOU is ignored: the terminal may be taken
        if (errno != EINTR) return false;
    }
    return true;
}

// Raw mode: Ctrl+C arrives as byte 3, output is passed through untouched. The modes to
// restore are read once, the first time the program owns the terminal.
bool take_keyboard() {
    if (session.tty < 0 || !wait_for_foreground()) return false;
    if (!session.saved_valid) {
        if (::tcgetattr(session.tty, &session.saved) != 0) return false;
        session.saved_valid = true;
    }
    session.raw = 1;
    if (!set_modes(raw_modes(session.saved))) {
        session.raw = 0;
        return false;
    }
    session.linux_console = is_linux_console(session.tty);
    return true;
}

void take_terminal() {
    if (!take_keyboard()) {
        session.keyboard_lost = true;
        return;
    }
    signals::forget_continued();
    const capabilities::Profile& profile = capabilities::current();
    prepare_leave_sequence(profile);
    session.full_screen = 1;
    // Goes out with the next frame, in the same write.
    output::append_bytes(profile.enter_full_screen.view());
    if (profile.alternate_scroll) output::append_bytes(escapes::enable_alternate_scroll);
}

// The alternate screen left and the saved modes back, with every signal held off so that
// none finds it half done. A job no longer in the foreground leaves the modes to the shell
// that now owns the terminal.
void hand_back() {
    sigset_t all, before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    if (session.full_screen) {
        session.full_screen = 0;
        write_to(session.tty, leave_sequence.bytes, leave_sequence.length);
    }
    if (session.raw) {
        session.raw = 0;
        // A failure here means the terminal has gone: nothing is left to hand back.
        if (!in_background()) set_modes(session.saved);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Hands the terminal back, stops, and takes it again when continued.
void suspend() {
    hand_back();
    signals::stop_now();
    take_terminal();
}

} // namespace

void install_signal_handlers() {
    // Known before any handler can run: the break line asks for it in a signal handler.
    session.output_is_terminal = ::isatty(STDOUT_FILENO) != 0;
    signals::install();
}

Readiness prepare_full_screen() {
    if (!session.found) find_terminal();
    if (session.tty < 0) return Readiness::no_terminal;
    const capabilities::Profile& profile = capabilities::current();
    if (!profile.cursor_address && profile.cursor_address_format.empty()) return Readiness::no_cursor_addressing;
    return Readiness::ready;
}

void enter_full_screen() {
    if (!session.found) find_terminal();
    session.screen_owned = 1;
    signals::defer_stops(true);
    signals::install_full_screen();
    take_terminal();
}

void restore() {
    hand_back();
    session.screen_owned = 0;
    // Last: a stop asked for while the terminal was handed back stops here.
    signals::defer_stops(false);
}

// Frames go to the screen while it is shown and are dropped while it is handed back;
// everything else is the normal console's, on standard output.
void write_all(const char* bytes, std::size_t length) {
    if (session.screen_owned) {
        if (session.full_screen) write_to_screen({bytes, length});
        return;
    }
    // A terminal that has gone away ends the run as a hangup does; any other failure is kept.
    if (!write_to(STDOUT_FILENO, bytes, length) && !(errno == EIO && session.output_is_terminal))
        session.output_failed = 1;
}

void write_error(const char* bytes, std::size_t length) { write_to(STDERR_FILENO, bytes, length); }

bool output_is_terminal() { return session.output_is_terminal; }

bool line_feed_keeps_column() { return session.raw != 0; }

Size size() {
    winsize window{};
    const int screen = session.tty >= 0 ? session.tty : STDOUT_FILENO;
    if (::ioctl(screen, TIOCGWINSZ, &window) != 0 && ::ioctl(STDIN_FILENO, TIOCGWINSZ, &window) != 0)
        return {default_columns, default_rows};
    // A terminal that reports no size in either direction has not been told one.
    if (window.ws_col == 0 || window.ws_row == 0) return {default_columns, default_rows};
    return {window.ws_col, window.ws_row};
}

Wait wait_for_input(int timeout_ms) {
    for (;;) {
        switch (signals::take_event()) {
        case signals::Event::stop_requested:
            suspend();
            return Wait::resumed;
        case signals::Event::continued:
            // Stopped and continued from outside (SIGSTOP): whoever had the terminal
            // meanwhile may have changed its modes and screen.
            if (session.screen_owned) take_terminal();
            return Wait::resumed;
        case signals::Event::resized:
            return Wait::resized;
        case signals::Event::none:
            break;
        }
        if (session.keyboard_lost || session.tty < 0) return Wait::input; // the read tells it has ended
        const int wake = signals::wake_descriptor();
        pollfd ready[2] = {{session.tty, POLLIN, 0}, {wake, POLLIN, 0}};
        const int count = ::poll(ready, wake >= 0 ? 2 : 1, timeout_ms);
        if (count < 0 && errno == EINTR) continue;
        if (count == 0) return Wait::timeout;
        if (count > 0 && ready[1].revents != 0) {
            signals::drain_wake();
            if (ready[0].revents == 0) continue;
        }
        return Wait::input; // readable, ended or failed: the read tells which
    }
}

bool input_pending() {
    if (session.keyboard_lost || session.tty < 0) return false;
    pollfd ready{session.tty, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0;
}

std::size_t read_input(char* buffer, std::size_t capacity) {
    while (!session.keyboard_lost && session.tty >= 0) {
        const ssize_t count = ::read(session.tty, buffer, capacity);
        if (count > 0) return static_cast<std::size_t>(count);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) {
            // Someone set the terminal non-blocking: wait for it as a blocking read would.
            pollfd ready{session.tty, POLLIN, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        break;
    }
    return 0;
}

bool control_held() {
#ifdef __linux__
    if (!session.linux_console) return false;
    char state = TIOCL_GETSHIFTSTATE;
    return ::ioctl(session.tty, TIOCLINUX, &state) == 0 && (state & (1 << KG_CTRL)) != 0;
#else
    return false;
#endif
}

bool output_failed() { return session.output_failed != 0; }

} // namespace platform::terminal
