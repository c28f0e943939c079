// Runs a program in a pseudo-terminal and reads its screen through libvterm,
// an independent terminal emulator.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <termios.h>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace testing_support {

struct ScreenCell {
    std::string text; // UTF-8, " " for an empty cell
    int foreground;   // ANSI index 0-15, -1 for the default colour
    int background;
    bool blink;
};

// libvterm, an independent terminal emulator, fed with a program's output.
class Emulator {
public:
    Emulator(int columns = 80, int rows = 25);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes);
    void resize(int columns, int rows);
    std::string row_text(int row) const; // 1-based, trailing blanks kept
    std::string screen_text() const;
    bool row_contains(int row, const std::string& text) const;
    ScreenCell cell(int column, int row) const;
    bool cursor_visible() const { return cursor_visible_; }
    bool alternate_screen() const { return alternate_screen_; }
    int cursor_column() const;
    int cursor_row() const;
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // libvterm's property callback.
    void set_property(int property, bool value);

private:
    int columns_;
    int rows_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursor_visible_ = true;
    bool alternate_screen_ = false;
};

class PtySession {
public:
    PtySession(int columns = 80, int rows = 25);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Starts the program with its arguments, in the given directory ("" for the current one).
    void start(const std::vector<std::string>& arguments, const std::string& directory = "");
    // Starts it as a shell with job control would: in a process group of its own, in the
    // foreground, with its parent in the same session, so that it can be stopped.
    void start_as_job(const std::vector<std::string>& arguments);
    void send(const std::string& bytes);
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

    // Bytes the program wrote since the last call of take_output().
    std::string take_output();
    termios tty_modes() const;
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The modes the pseudo-terminal had before the program started.
    termios initial_tty_modes() const { return initial_modes_; }

private:
    bool read_some(int timeout_ms);
    void open_terminal();
    // In the child: a new session whose controlling terminal is the pseudo-terminal.
    void enter_terminal_session();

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

// A file in a fresh temporary directory, removed with it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// The program's banner line as it reaches a UTF-8 terminal, with its line end. Inline, so
// that it is initialised before any test file's own constants built from it.
inline const std::string banner = "BLATTER Version 1.2  Kornblum Tools · Brombeerhang 7 · 38531 Quendelhausen\n";

// A text of count lines "Zeile 1" to "Zeile count", with CR LF line ends.
std::string numbered_text(int count);

// Starts blatter on a file and waits for its first page, then forgets the output so far;
// false when the page does not come.
bool open_viewer(PtySession& session, const std::string& path, const std::string& directory = "");

// The built program, as CMake placed it.
std::string blatter_binary();

struct RunResult {
    int exit_code;
    std::string output;
};

// Runs a program with plain pipes: standard input from the given bytes, standard output captured.
RunResult run_program(const std::vector<std::string>& arguments, const std::string& input = "",
                      const std::string& directory = "", int user = -1);

// Runs a function in a child process with standard output captured; the exit code is
// the function's own exit, or 0 when it returns.
RunResult run_in_child(const std::function<void()>& body);

} // namespace testing_support
