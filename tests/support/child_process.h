// Child processes for the tests: starting one without allocating after fork, running one
// with plain pipes, and what /proc tells about a running one.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// The built program, as CMake placed it.
std::string blatter_binary();

// A copy of the built program in the given directory, readable and runnable by every
// user, for a test that drops to another user: the build tree may lie where that user
// cannot reach. Runs under BLATTER_TEST_WRAPPER like the original.
std::string reachable_copy_of_blatter(const std::string& directory);

// A command made ready before fork: the child of a threaded test must not allocate.
// BLATTER_TEST_WRAPPER, e.g. "valgrind -q --error-exitcode=99", runs the program under a
// tool, also when it is started through "/usr/bin/env NAME=value ...". With terminal, the
// child gets a UTF-8 locale and an xterm's TERM.
struct Command {
    std::vector<std::string> words;
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;

    Command(const std::vector<std::string>& arguments, bool terminal);
    [[noreturn]] void exec() const;
};

// A wait status as one number: the exit code, or 128 + the signal that ended the child.
int decode_status(int status);

// What /proc/<pid>/status and /proc/<pid>/io say about a process.
struct ProcessStatus {
    bool found = false;               // false when the process is gone
    char state = '?';                 // R, S (waiting), T (stopped), Z, ...
    std::uint64_t caught_signals = 0; // bit n - 1 for signal n
    long peak_memory_kb = -1;
    std::uint64_t bytes_read = 0;     // by all its reads so far, terminal input included
    std::uint64_t write_calls = 0;    // its write system calls so far
};
ProcessStatus process_status(int pid);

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
