/*
 * Runs a program on the slave side of a pseudo-terminal and drives it from the master side. A
 * start call comes first: it opens the terminal and forks; the other calls then send bytes and
 * learn the program's state from waitpid() or /proc. The wait loops call read_some() between their
 * checks, so a program that fills the terminal is not left blocked in a write, and what it wrote
 * reaches both output_ and the emulator. waitpid() reports an end only once, so exit_status_ keeps
 * it and is negative until then.
 */
#include "session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"

namespace testing_support {

PtySession::PtySession(int columns, int rows) : columns_(columns), rows_(rows), emulator_(columns, rows) {}

PtySession::~PtySession() {
    // A negative exit_status_ means the child has not been collected yet. Once it has, its pid may
    // belong to another process and must not be killed.
    if (pid_ > 0 && exit_status_ < 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

void PtySession::open_terminal() {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
    ::tcgetattr(slave_, &initial_modes_);
}

// The order matters: setsid() makes the child a session leader without a controlling terminal,
// which TIOCSCTTY requires. The child drops its copy of the master, because the terminal hangs up
// only when the last copy is closed.
void PtySession::enter_terminal_session() {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, 0);
    ::dup2(slave_, 1);
    ::dup2(slave_, 2);
    ::close(master_);
    // If openpty() returned a descriptor from 0 to 2, it is itself one of the standard streams now
    // and has to stay open.
    if (slave_ > 2) ::close(slave_);
}

void PtySession::start(const std::vector<std::string>& arguments, const std::string& directory) {
    launch(arguments, directory, "");
}

void PtySession::start_with_output(const std::vector<std::string>& arguments, const std::string& output_file,
                                   const std::string& directory) {
    launch(arguments, directory, output_file);
}

void PtySession::launch(const std::vector<std::string>& arguments, const std::string& directory,
                        const std::string& output_file) {
    const Command command(arguments, true);
    open_terminal();
    pid_ = ::fork();
    if (pid_ == 0) {
        enter_terminal_session();
        if (!output_file.empty()) {
            // Opened after the terminal became descriptors 0 to 2, so that only standard output is
            // replaced, and before chdir(), so that a relative name counts from the caller's
            // directory. A failure shows up as exit code 126.
            const int output = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (output < 0 || ::dup2(output, 1) < 0) ::_exit(126);
            ::close(output);
        }
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
        command.exec();
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// Three processes take part: this one, a small shell as session leader (pid_), and the job it
// forks (job_pid_). The pipe brings back the job's pid, which fork() here cannot return for a
// grandchild.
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
        // Shell and job both call setpgid(), as either may run first after the fork and the group
        // must exist when tcsetpgrp() names it.
        const pid_t job = ::fork();
        if (job == 0) {
            ::setpgid(0, 0);
            command.exec();
        }
        ::setpgid(job, job);
        ::signal(SIGTTOU, SIG_IGN);
        ::tcsetpgrp(0, job);
        [[maybe_unused]] auto written = ::write(report[1], &job, sizeof job);
        // A stop also ends waitpid() here, because of WUNTRACED; it matches neither test and the
        // shell waits again. The job's end becomes the shell's own: a job killed by signal 9 makes
        // it exit with 137.
        for (;;) {
            int status = 0;
            if (::waitpid(job, &status, WUNTRACED) != job) ::_exit(126);
            if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
            if (WIFSIGNALED(status)) ::_exit(128 + WTERMSIG(status));
        }
    }
    ::close(report[1]);
    pid_t job = -1;
    if (::read(report[0], &job, sizeof job) != sizeof job) std::abort();
    ::close(report[0]);
    job_pid_ = job;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// A write may take only part of the bytes, so done advances by what was accepted. EAGAIN means the
// terminal's input queue is full; reading output meanwhile lets a program stuck in a write get
// back to its input. Any other error drops the rest silently.
void PtySession::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        else if (errno == EAGAIN) read_some(10);
        else break;
    }
}

bool PtySession::send_and_wait_idle(const std::string& bytes, std::chrono::milliseconds timeout) {
    // Taken before sending, or bytes read at once would already be in it. With 120 read before and
    // 3 bytes sent, the wait needs a count of at least 123.
    const std::uint64_t before = process_status(program_pid()).bytes_read;
    send(bytes);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const ProcessStatus now = process_status(program_pid());
        if (!now.found || now.state == 'Z') return false;
        // Having read the bytes, the program runs until it blocks in its next read.
        if (now.bytes_read >= before + bytes.size() && now.state == 'S') return true;
        read_some(1);
    }
    return false;
}

bool PtySession::wait_blocked(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const ProcessStatus now = process_status(program_pid());
        if (!now.found || now.state == 'Z') return false;
        if (now.state == 'S') return true;
        read_some(1);
    }
    return false;
}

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

void PtySession::signal(int signal_number) { ::kill(program_pid(), signal_number); }

void PtySession::close_terminal() {
    ::close(master_);
    ::close(slave_);
    // With -1, read_some() merely sleeps, wait_exit() skips its last reads and the destructor
    // closes nothing twice.
    master_ = slave_ = -1;
}

bool PtySession::wait_stopped(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (job_pid_ > 0) {
            // The job is not our child: its shell waits for it, so /proc tells.
            if (process_status(job_pid_).state == 'T') return true;
            read_some(10);
            continue;
        }
        int status = 0;
        // A stop is reported once, so a second call for the same stop runs into the timeout. If
        // the program ended instead, its status is kept here, as no later waitpid() would give it.
        const pid_t changed = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
        if (changed == pid_ && WIFSTOPPED(status)) return true;
        if (changed == pid_) {
            exit_status_ = decode_status(status);
            return false;
        }
        read_some(10);
    }
    return false;
}

bool PtySession::wait_catching(int signal_number, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Signal 1 is bit 0 of the mask, so SIGTERM, 15, tests bit 14.
    const std::uint64_t bit = std::uint64_t{1} << (signal_number - 1);
    while (std::chrono::steady_clock::now() < deadline) {
        if (process_status(program_pid()).caught_signals & bit) return true;
        read_some(5);
    }
    return false;
}

long PtySession::peak_memory_kb() const { return process_status(program_pid()).peak_memory_kb; }

std::uint64_t PtySession::write_calls() const { return process_status(program_pid()).write_calls; }

bool PtySession::running() {
    if (exit_status_ >= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_status_ = decode_status(status);
        return false;
    }
    return true;
}

bool read_terminal(int master, int timeout_ms, std::string& output, Emulator& emulator) {
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) <= 0) return false;
    char buffer[65536];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    output.append(buffer, static_cast<std::size_t>(n));
    emulator.feed(std::string(buffer, static_cast<std::size_t>(n)));
    return true;
}

bool PtySession::read_some(int timeout_ms) {
    if (master_ < 0) {
        ::usleep(static_cast<useconds_t>(timeout_ms) * 1000);
        return false;
    }
    return read_terminal(master_, timeout_ms, output_, emulator_);
}

bool PtySession::wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        read_some(5);
    }
    return true;
}

bool PtySession::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto last = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // The quiet time counts from the call or the last output: with the default 150 ms, output
        // at 100 ms puts the return off to 250 ms.
        if (now - last >= quiet) return true;
        if (now > deadline) return false;
        if (read_some(10)) last = std::chrono::steady_clock::now();
    }
}

int PtySession::wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (exit_status_ < 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exit_status_ = decode_status(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) return -1;
        read_some(2);
    }
    // The output written before the end, which the terminal may still be passing on.
    while (master_ >= 0 && read_some(20)) {
    }
    return exit_status_;
}

std::string PtySession::take_output() {
    std::string taken;
    taken.swap(output_);
    return taken;
}

// Works after the program has ended too, since this process holds its own slave descriptor.
termios PtySession::tty_modes() const {
    termios modes{};
    ::tcgetattr(slave_, &modes);
    return modes;
}

} // namespace testing_support
