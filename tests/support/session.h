// A program run in a pseudo-terminal, its screen read through the emulator.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <termios.h>
#include <vector>

#include "emulator.h"

namespace testing_support {

// Reads what the program wrote to the pseudo-terminal's master side within timeout_ms,
// adding it to output and feeding it to the emulator; false when nothing came.
bool read_terminal(int master, int timeout_ms, std::string& output, Emulator& emulator);

class PtySession {
public:
    PtySession(int columns = 80, int rows = 25);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Starts the program with its arguments, in the given directory ("" for the current one).
    void start(const std::vector<std::string>& arguments, const std::string& directory = "");
    // Starts it so, but with its standard output going to the named file: the viewer
    // still draws on the terminal, its controlling one, and the end screen's lines go to
    // the file.
    void start_with_output(const std::vector<std::string>& arguments, const std::string& output_file,
                           const std::string& directory = "");
    // Starts it as a shell with job control would: in a process group of its own, in the
    // foreground, with its parent in the same session, so that it can be stopped.
    void start_as_job(const std::vector<std::string>& arguments);
    void send(const std::string& bytes);
    // Sends the bytes and waits until the program has read them and waits for input
    // again: all they made it write is written by then. Only for bytes that form whole
    // keys (after a lone ESC the program waits for more, and that is no idleness).
    bool send_and_wait_idle(const std::string& bytes, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until the program sleeps in a call that waits (an open or a read), from /proc.
    bool wait_blocked(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void resize(int columns, int rows);
    void signal(int signal_number);
    // Hangs the terminal up, as closing a terminal window does.
    void close_terminal();
    // True when the program has been stopped (SIGTSTP, SIGSTOP).
    bool wait_stopped(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until the program has a handler for the signal, from /proc.
    bool wait_catching(int signal_number, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The program's peak resident memory in kB, from /proc.
    long peak_memory_kb() const;
    // The program's write calls so far, from /proc: one per frame on the screen.
    std::uint64_t write_calls() const;
    bool running();

    // Reads output until the predicate holds; false on timeout.
    bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reads output until none has come for quiet; false when still busy at timeout.
    bool settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150),
                std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reads until the program has ended; its exit code, 128 + signal, or -1 on timeout.
    int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // What the terminal shows.
    const Emulator& screen() const { return emulator_; }
    std::string row_text(int row) const { return emulator_.row_text(row); }
    bool row_contains(int row, const std::string& text) const { return emulator_.row_contains(row, text); }
    ScreenCell cell(int column, int row) const { return emulator_.cell(column, row); }

    // Bytes the program wrote since the last call of take_output(): taken, or only seen.
    std::string take_output();
    const std::string& output() const { return output_; }
    termios tty_modes() const;
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The modes the pseudo-terminal had before the program started.
    termios initial_tty_modes() const { return initial_modes_; }

private:
    bool read_some(int timeout_ms);
    void launch(const std::vector<std::string>& arguments, const std::string& directory, const std::string& output_file);
    void open_terminal();
    // In the child: a new session whose controlling terminal is the pseudo-terminal.
    void enter_terminal_session();
    // The program itself: the job when started as one, else the child.
    int program_pid() const { return job_pid_ > 0 ? job_pid_ : pid_; }

    int master_ = -1;
    int slave_ = -1;
    int pid_ = -1;
    int job_pid_ = -1; // the program itself, when started as a job
    int exit_status_ = -1;
    int columns_;
    int rows_;
    Emulator emulator_;
    std::string output_;
    termios initial_modes_{};
};

} // namespace testing_support
