/*
 * Runs a program in a pseudo-terminal and feeds what it prints to a libvterm emulator, so that a
 * test can ask what a user would see. A session opens the terminal, forks and executes; from then
 * on output moves only when read_some is called, which keeps the raw bytes in output_ and hands
 * the same bytes to the emulator. The waiting methods therefore poll: check, read for some
 * milliseconds, check again until a deadline. They share exit_status_, negative until one of them
 * reaps the child, since a process can be reaped only once. Programs that need no terminal run
 * over plain pipes instead.
 */
#include "pty_session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <vterm.h>
}

namespace testing_support {
namespace {

// libvterm calls this from inside vterm_input_write; user is the Emulator given to
// vterm_screen_set_callbacks. The filter comes first because value is a union, and boolean may be
// read only for properties of that type.
int on_property(VTermProp property, VTermValue* value, void* user) {
    if (property == VTERM_PROP_CURSORVISIBLE || property == VTERM_PROP_ALTSCREEN)
        static_cast<Emulator*>(user)->set_property(property, value->boolean != 0);
    return 1;
}

// Static because libvterm keeps the pointer, not a copy. The callbacks left null are skipped.
const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = on_property;
    return c;
}();

// Each further byte carries six bits, the first byte the rest and the length. U+00E4 gives C3 A4;
// U+2500 gives E2 94 80.
void append_utf8(std::string& out, uint32_t c) {
    char bytes[4];
    std::size_t length;
    if (c < 0x80) {
        bytes[0] = static_cast<char>(c);
        length = 1;
    } else if (c < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        length = 2;
    } else if (c < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        length = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        length = 4;
    }
    out.append(bytes, length);
}

// Returns the palette index, -1 for the terminal's default and -2 for a direct RGB colour. The
// default is tested first, because such a colour also carries an ordinary value.
int colour_index(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return -2;
}

// Follows the shell's convention: exit code 3 stays 3, death by SIGKILL (9) becomes 137. Anything
// else gives -1, which exit_status_ takes as "not ended".
int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// A command made ready before fork: the child of a threaded test must not allocate.
// BLATTER_TEST_WRAPPER, e.g. "valgrind -q --error-exitcode=99", runs the program under a tool.
struct Command {
    std::vector<std::string> words;
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;

    Command(const std::vector<std::string>& arguments, bool terminal) {
        const char* wrapper = std::getenv("BLATTER_TEST_WRAPPER");
        // Only the program under test gets the wrapper; other commands run directly.
        if (wrapper != nullptr && !arguments.empty() && arguments[0] == BLATTER_BINARY) {
            std::string word;
            for (const char* p = wrapper;; ++p) {
                // The final NUL closes the last word just as a space does. Runs of spaces yield no
                // empty words, and quotes have no special meaning.
                if (*p == ' ' || *p == '\0') {
                    if (!word.empty()) words.push_back(word);
                    word.clear();
                    if (*p == '\0') break;
                } else {
                    word += *p;
                }
            }
        }
        words.insert(words.end(), arguments.begin(), arguments.end());
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            // rfind with position 0 is a "starts with" test. The inherited values are dropped so
            // that the two fixed ones below are the only ones, whatever terminal the tests run in.
            if (terminal && (entry.rfind("LANG=", 0) == 0 || entry.rfind("TERM=", 0) == 0)) continue;
            environment.push_back(entry);
        }
        if (terminal) {
            environment.push_back("LANG=C.UTF-8");
            environment.push_back("TERM=xterm-256color");
        }
        // argv and envp point into the strings above, so they are filled only once both vectors
        // are complete: a later push_back could move the strings. exec needs the closing null
        // pointers.
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
    }

    // Comes back from execvpe only on failure. _exit then ends the child without running the exit
    // handlers or flushing the stdio buffers it inherited from the test.
    [[noreturn]] void exec() const {
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
};

} // namespace

// The callbacks are set before the reset, so the properties it announces already reach
// set_property. libvterm keeps this pointer, so the object must stay at its address.
Emulator::Emulator(int columns, int rows) : columns_(columns), rows_(rows) {
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
}

Emulator::~Emulator() { vterm_free(vterm_); }

void Emulator::feed(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

// libvterm needs a grid of at least one cell: 0 columns by 0 rows becomes 1 by 1.
void Emulator::resize(int columns, int rows) {
    columns_ = columns > 0 ? columns : 1;
    rows_ = rows > 0 ? rows : 1;
    vterm_set_size(vterm_, rows_, columns_);
}

PtySession::PtySession(int columns, int rows) : columns_(columns), rows_(rows), emulator_(columns, rows) {}

PtySession::~PtySession() {
    // Once the child has been reaped its number may belong to another process, so it is killed
    // only while exit_status_ is negative.
    if (pid_ > 0 && exit_status_ < 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

// The parent keeps the slave open too: tty_modes can read it after the program ends, and the
// master reports no hangup meanwhile. The modes are saved before the program can change them.
void PtySession::open_terminal() {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
    ::tcgetattr(slave_, &initial_modes_);
}

// Runs in the child. setsid must come first, as only a session leader without a terminal can take
// one as its controlling terminal.
void PtySession::enter_terminal_session() {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, 0);
    ::dup2(slave_, 1);
    ::dup2(slave_, 2);
    ::close(master_);
    // If the test itself ran with a standard stream closed, slave_ may be 0, 1 or 2 and must stay
    // open.
    if (slave_ > 2) ::close(slave_);
}

// The terminal is opened before the fork so that both sides inherit it. A failed chdir shows as
// exit code 126, a failed exec as 127.
void PtySession::start(const std::vector<std::string>& arguments, const std::string& directory) {
    const Command command(arguments, true);
    open_terminal();
    pid_ = ::fork();
    if (pid_ == 0) {
        enter_terminal_session();
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
        command.exec();
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// Puts a small shell between test and program: pid_ is the shell, job_pid_ the program. The kernel
// discards a terminal stop such as Ctrl-Z for a process group with no parent in its session; the
// shell is that parent.
void PtySession::start_as_job(const std::vector<std::string>& arguments) {
    const Command command(arguments, true);
    int report[2];
    if (::pipe(report) != 0) std::abort();
    open_terminal();
    pid_ = ::fork();
    if (pid_ == 0) {
        // The session leader: a minimal job-control shell.
        enter_terminal_session();
        ::close(report[0]);
        // Both sides call setpgid, since either may run first after the fork and the group must
        // exist before tcsetpgrp names it.
        const pid_t job = ::fork();
        if (job == 0) {
            ::setpgid(0, 0);
            command.exec();
        }
        ::setpgid(job, job);
        ::signal(SIGTTOU, SIG_IGN);
        ::tcsetpgrp(0, job);
        // Written only after the job has been given the terminal, so the parent returns from
        // start_as_job with the job in the foreground.
        [[maybe_unused]] auto written = ::write(report[1], &job, sizeof job);
        for (;;) {
            int status = 0;
            // WUNTRACED also returns when the job stops; neither test below matches then and the
            // shell waits on. At the job's end the shell exits with the same code, so a job killed
            // by SIGTERM (15) reaches the test as 143.
            if (::waitpid(job, &status, WUNTRACED) != job) ::_exit(126);
            if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
            if (WIFSIGNALED(status)) ::_exit(128 + WTERMSIG(status));
        }
    }
    ::close(report[1]);
    pid_t job = -1;
    // Blocks until the shell reports. The parent's own write end is closed before this, as holding
    // it would keep end of file from ever arriving.
    if (::read(report[0], &job, sizeof job) != sizeof job) std::abort();
    ::close(report[0]);
    job_pid_ = job;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// The master is non-blocking, so a write may take part of the bytes or none. On EAGAIN the output
// is drained, because a program stuck writing to a full terminal would never get round to reading
// its input. Other errors end the sending silently.
void PtySession::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        else if (errno == EAGAIN) read_some(10);
        else break;
    }
}

// The emulator changes first, so the redraw that follows the kernel's SIGWINCH is interpreted at
// the new size.
void PtySession::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The emulator keeps at least one cell; the program is told the real size.
    emulator_.resize(columns, rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
}

// With a job, the signal must reach the program and not its shell.
void PtySession::signal(int signal_number) { ::kill(job_pid_ > 0 ? job_pid_ : pid_, signal_number); }

void PtySession::close_terminal() {
    ::close(master_);
    ::close(slave_);
    // Closing the master hangs up the terminal. The -1 keeps the destructor from closing again and
    // turns read_some into a plain sleep.
    master_ = slave_ = -1;
}

bool PtySession::wait_stopped(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // The job is the shell's child, so waitpid cannot report on it and its state is read from
        // /proc.
        if (job_pid_ > 0) {
            char path[64], state[512] = {};
            std::snprintf(path, sizeof path, "/proc/%d/stat", job_pid_);
            if (FILE* file = std::fopen(path, "r")) {
                const std::size_t n = std::fread(state, 1, sizeof state - 1, file);
                std::fclose(file);
                // The line looks like "1234 (name) T 1200". The name may itself hold spaces and
                // brackets, so the state letter is sought after the last bracket.
                const char* close = std::strrchr(state, ')');
                if (n > 0 && close != nullptr && close[1] == ' ' && close[2] == 'T') return true;
            }
            read_some(10);
            continue;
        }
        int status = 0;
        const pid_t changed = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
        if (changed == pid_ && WIFSTOPPED(status)) return true;
        // The program ended instead of stopping. This call has reaped it, so the status must be
        // kept here.
        if (changed == pid_) {
            exit_status_ = decode_status(status);
            return false;
        }
        read_some(10);
    }
    return false;
}

// Lets a test hold back a signal until the program has its handler installed; before that the
// default action could end it.
bool PtySession::wait_catching(int signal_number, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", job_pid_ > 0 ? job_pid_ : pid_);
    while (std::chrono::steady_clock::now() < deadline) {
        if (FILE* file = std::fopen(path, "r")) {
            char line[256];
            unsigned long long caught = 0;
            while (std::fgets(line, sizeof line, file) != nullptr)
                if (std::strncmp(line, "SigCgt:", 7) == 0) caught = std::strtoull(line + 7, nullptr, 16);
            std::fclose(file);
            // Signal n is bit n-1 of the mask: SIGWINCH (28) is 0x8000000.
            if (caught & (1ull << (signal_number - 1))) return true;
        }
        read_some(5);
    }
    return false;
}

// Reads the high-water mark in kB. It must be asked while the program lives: once ended, it has no
// such line and the result is -1.
long PtySession::peak_memory_kb() const {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", job_pid_ > 0 ? job_pid_ : pid_);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return -1;
    char line[256];
    long peak = -1;
    while (std::fgets(line, sizeof line, file) != nullptr)
        if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::atol(line + 6);
    std::fclose(file);
    return peak;
}

bool PtySession::running() {
    // After the reaping waitpid would fail, which below would look like a running program.
    if (exit_status_ >= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_status_ = decode_status(status);
        return false;
    }
    return true;
}

// True only if bytes arrived; a timeout, a hangup and an error all give false.
bool PtySession::read_some(int timeout_ms) {
    // Sleeping keeps the callers' polling loops from spinning once the terminal is closed.
    if (master_ < 0) {
        ::usleep(static_cast<useconds_t>(timeout_ms) * 1000);
        return false;
    }
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) <= 0) return false;
    char buffer[65536];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    emulator_.feed(std::string(buffer, static_cast<std::size_t>(n)));
    return true;
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of zero.
bool PtySession::wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        read_some(20);
    }
    return true;
}

// Waits for a pause in the output, counted from the call or the last bytes. With quiet at 50 ms
// and bytes arriving after 30 ms, it returns after about 80 ms; false means output was still
// coming at the deadline.
bool PtySession::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto last = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last >= quiet) return true;
        if (now > deadline) return false;
        if (read_some(10)) last = std::chrono::steady_clock::now();
    }
}

// Reading while waiting lets a program blocked on a full terminal go on to its end. Returns -1 on
// timeout.
int PtySession::wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (exit_status_ < 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exit_status_ = decode_status(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) return -1;
        read_some(10);
    }
    // Bytes written just before the end may still be in the terminal; read until 20 ms bring
    // nothing.
    while (read_some(20)) {
    }
    return exit_status_;
}

// The result is UTF-8, so a byte offset in it is not a column.
std::string Emulator::row_text(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) text += cell(column, row).text;
    return text;
}

std::string Emulator::screen_text() const {
    std::string text;
    for (int row = 1; row <= rows_; ++row) text += row_text(row) + "\n";
    return text;
}

bool Emulator::row_contains(int row, const std::string& text) const {
    return row_text(row).find(text) != std::string::npos;
}

// Columns and rows count from 1, libvterm's from 0: cell(1, 25) reads row 24, column 0.
ScreenCell Emulator::cell(int column, int row) const {
    VTermScreenCell c{};
    VTermPos position{row - 1, column - 1};
    vterm_screen_get_cell(screen_, position, &c);
    ScreenCell result{{}, colour_index(c.fg, true), colour_index(c.bg, false), c.attrs.blink != 0};
    // An empty cell becomes a space, so that later cells of the row keep their place. Otherwise
    // the base character is followed by its combining marks.
    if (c.chars[0] == 0) result.text.push_back(' ');
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) append_utf8(result.text, c.chars[i]);
    return result;
}

int Emulator::cursor_column() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col + 1;
}

int Emulator::cursor_row() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row + 1;
}

// Each call returns only the bytes since the last one; the emulator's screen is untouched.
std::string PtySession::take_output() {
    std::string taken;
    taken.swap(output_);
    return taken;
}

termios PtySession::tty_modes() const {
    termios modes{};
    ::tcgetattr(slave_, &modes);
    return modes;
}

void Emulator::set_property(int property, bool value) {
    if (property == VTERM_PROP_CURSORVISIBLE) cursor_visible_ = value;
    if (property == VTERM_PROP_ALTSCREEN) alternate_screen_ = value;
}

TempDir::TempDir() {
    char pattern[] = "/tmp/blatter-test-XXXXXX";
    // mkdtemp writes the name into the array, which is why pattern is no pointer to a literal.
    if (::mkdtemp(pattern) == nullptr) std::abort();
    dir_ = pattern;
}

// FTW_DEPTH visits the contents before their directory, which remove could not delete while full.
// FTW_PHYS removes symbolic links themselves and does not follow them.
TempDir::~TempDir() {
    ::nftw(
        dir_.c_str(),
        [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::string full = path(name);
    const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return full;
}

std::string blatter_binary() { return BLATTER_BINARY; }

// Needs a terminal of at least 25 rows, as the position shown in row 25 tells that the viewer is
// up. The start-up output is then dropped, so the next take_output holds only what the test
// caused.
bool open_viewer(PtySession& session, const std::string& path, const std::string& directory) {
    session.start({blatter_binary(), path}, directory);
    if (!session.wait_for([&] { return session.row_contains(25, "Zl:00001 Sp:001"); })) return false;
    session.settle();
    session.take_output();
    return true;
}

// numbered_text(2) is "Zeile 1\r\nZeile 2\r\n"; a count of zero gives an empty text.
std::string numbered_text(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
    return bytes;
}



namespace {

// Ends when the last write end of the pipe is closed; an interrupted read is repeated.
std::string read_all(int fd) {
    std::string text;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Reads the child's output to its end, then waits for it.
RunResult collect(pid_t pid, int output) {
    // Reading comes first because a child with more output than the pipe holds would block and
    // never exit.
    RunResult result{-1, read_all(output)};
    ::close(output);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exit_code = decode_status(status);
    return result;
}

} // namespace

RunResult run_program(const std::vector<std::string>& arguments, const std::string& input,
                      const std::string& directory, int user) {
    const Command command(arguments, false);
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) std::abort();
    const pid_t pid = ::fork();
    // Each side closes the pipe ends it does not use; a child still holding the write end of its
    // own input would never see it end.
    if (pid == 0) {
        ::dup2(to_child[0], 0);
        ::dup2(from_child[1], 1);
        ::close(to_child[1]);
        ::close(from_child[0]);
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
        // The group goes first: after setuid the process may lack the right to change it. A
        // negative user keeps the current one.
        if (user >= 0 && (::setgid(static_cast<gid_t>(user)) != 0 || ::setuid(static_cast<uid_t>(user)) != 0)) ::_exit(125);
        command.exec();
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    ::signal(SIGPIPE, SIG_IGN);
    // With SIGPIPE ignored, from here on for the whole test process, a child that exits without
    // reading its input makes this write fail instead of killing the test.
    [[maybe_unused]] auto written = ::write(to_child[1], input.data(), input.size());
    ::close(to_child[1]);
    return collect(pid, from_child[0]);
}

// The body runs in a copy of the process, so its changes to variables do not reach the caller. Its
// standard output is collected, but _exit flushes nothing: buffered text must be flushed by the
// body.
RunResult run_in_child(const std::function<void()>& body) {
    int from_child[2];
    if (::pipe(from_child) != 0) std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(from_child[1], 1);
        ::close(from_child[0]);
        body();
        ::_exit(0);
    }
    ::close(from_child[1]);
    return collect(pid, from_child[0]);
}

} // namespace testing_support
