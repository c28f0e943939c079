/*
 * Runs programs and functions in child processes and gathers what they print and how they end.
 * Command does its allocating before fork, so a child started through it only redirects
 * descriptors, switches directory or user, and execs. Both runners put a pipe on the child's
 * standard output, close the parent's copy of the write end and leave the rest to collect. The
 * list of copied binaries is shared state: a copy must be registered before a Command is built for
 * it. process_status stands apart and only reads /proc.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {
namespace {

// The copies made by reachable_copy_of_blatter, which the wrapper applies to as well.
std::vector<std::string>& blatter_copies() {
    // Lives until the process ends, so a copy made by one test is still recognised in a later one.
    static std::vector<std::string> copies;
    return copies;
}

// Compares the exact strings: another spelling of the same path does not match and gets no
// wrapper.
bool is_blatter(const std::string& program) {
    if (program == BLATTER_BINARY) return true;
    for (const std::string& copy : blatter_copies())
        if (program == copy) return true;
    return false;
}

std::vector<std::string> wrapper_words() {
    std::vector<std::string> words;
    const char* wrapper = std::getenv("BLATTER_TEST_WRAPPER");
    if (wrapper == nullptr) return words;
    std::string word;
    for (const char* p = wrapper;; ++p) {
        // The closing zero ends a word just as a space does, so the last word is pushed before the
        // loop stops. Runs of spaces give no empty words, and quotes have no special meaning.
        if (*p == ' ' || *p == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return words;
}

bool copy_file(const std::string& from, const std::string& to, mode_t mode) {
    const int in = ::open(from.c_str(), O_RDONLY);
    if (in < 0) return false;
    // The umask may take bits away from this mode; the chmod at the end sets it exactly.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    bool ok = out >= 0;
    char buffer[65536];
    ssize_t n;
    while (ok && (n = ::read(in, buffer, sizeof buffer)) > 0) ok = ::write(out, buffer, static_cast<std::size_t>(n)) == n;
    ::close(in);
    // A write error may show only at close, so its result counts too. The close stands left of &&
    // so that it also happens after a failed copy.
    if (out >= 0) ok = ::close(out) == 0 && ok;
    return ok && ::chmod(to.c_str(), mode) == 0;
}

std::string read_all(int fd) {
    std::string text;
    char buffer[65536];
    ssize_t n;
    // An interrupted read is tried again; end of file or another error ends the loop. End of file
    // comes only once every write end is closed, which is why the callers close theirs first.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Reads the child's output to its end, then waits for it.
RunResult collect(pid_t pid, int output) {
    // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and
    // waiting first would then never end.
    RunResult result{-1, read_all(output)};
    ::close(output);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exit_code = decode_status(status);
    return result;
}

} // namespace

std::string blatter_binary() { return BLATTER_BINARY; }

std::string reachable_copy_of_blatter(const std::string& directory) {
    const std::string copy = directory + "/blatter";
    if (!copy_file(BLATTER_BINARY, copy, 0755)) std::abort();
    // From here on is_blatter accepts the copy, and the wrapper applies to it.
    blatter_copies().push_back(copy);
    return copy;
}

Command::Command(const std::vector<std::string>& arguments, bool terminal) {
    words = arguments;
    // Through "env NAME=value ...", the wrapper goes right before the program.
    std::size_t program = 0;
    // Steps over the assignments: for "/usr/bin/env", "A=1", "prog" the index goes 0, 1, 2 and
    // stops at "prog". When no program follows, it equals the size and nothing is inserted.
    if (!words.empty() && words[0] == "/usr/bin/env")
        while (++program < words.size() && words[program].find('=') != std::string::npos) {}
    if (program < words.size() && is_blatter(words[program])) {
        const std::vector<std::string> wrapper = wrapper_words();
        words.insert(words.begin() + static_cast<std::ptrdiff_t>(program), wrapper.begin(), wrapper.end());
    }
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The inherited entries are dropped so that the ones added below are the only LANG and
        // TERM.
        if (terminal && (entry.rfind("LANG=", 0) == 0 || entry.rfind("TERM=", 0) == 0)) continue;
        environment.push_back(entry);
    }
    if (terminal) {
        environment.push_back("LANG=C.UTF-8");
        environment.push_back("TERM=xterm-256color");
    }
    // The pointers are taken only now that both lists are complete: a growing vector moves its
    // strings, and the pointers would dangle.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
}

// execvpe returns only on failure. 127 is also the shell's code for a command it cannot find, and
// _exit keeps the child from flushing stdio buffers copied from the parent.
void Command::exec() const {
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

ProcessStatus process_status(int pid) {
    ProcessStatus status;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", pid);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return status;
    status.found = true;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, "State:", 6) == 0) {
            const char* p = line + 6;
            while (*p == ' ' || *p == '\t') ++p;
            status.state = *p;
        } else if (std::strncmp(line, "SigCgt:", 7) == 0) {
            // The kernel writes the mask in hexadecimal: a handler for signal 2 alone reads as 2,
            // which is bit 1.
            status.caught_signals = std::strtoull(line + 7, nullptr, 16);
        } else if (std::strncmp(line, "VmHWM:", 6) == 0) {
            status.peak_memory_kb = std::atol(line + 6);
        }
    }
    std::fclose(file);
    std::snprintf(path, sizeof path, "/proc/%d/io", pid);
    // This file can be closed to us although the status file was readable; the two counts then
    // stay 0 while found is true.
    if ((file = std::fopen(path, "r")) != nullptr) {
        while (std::fgets(line, sizeof line, file) != nullptr)
            if (std::strncmp(line, "rchar:", 6) == 0) status.bytes_read = std::strtoull(line + 6, nullptr, 10);
            else if (std::strncmp(line, "syscw:", 6) == 0) status.write_calls = std::strtoull(line + 6, nullptr, 10);
        std::fclose(file);
    }
    return status;
}

RunResult run_program(const std::vector<std::string>& arguments, const std::string& input,
                      const std::string& directory, int user) {
    const Command command(arguments, false);
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(to_child[0], 0);
        ::dup2(from_child[1], 1);
        ::close(to_child[1]);
        ::close(from_child[0]);
        // The directory is entered before the user changes, with the caller's rights. The codes
        // 126 and 125 tell these failures from a failed exec, 127.
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
        // The group goes first: once the user is no longer root, the group can no longer be
        // changed.
        if (user >= 0 && (::setgid(static_cast<gid_t>(user)) != 0 || ::setuid(static_cast<uid_t>(user)) != 0)) ::_exit(125);
        command.exec();
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    ::signal(SIGPIPE, SIG_IGN);
    // With SIGPIPE ignored, a child that ends without reading its input makes this write fail
    // instead of killing the test. The signal stays ignored in the calling process afterwards.
    [[maybe_unused]] auto written = ::write(to_child[1], input.data(), input.size());
    ::close(to_child[1]);
    return collect(pid, from_child[0]);
}

RunResult run_in_child(const std::function<void()>& body) {
    int from_child[2];
    if (::pipe(from_child) != 0) std::abort();
    // What the test's own stdio holds would otherwise also leave through the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(from_child[1], 1);
        ::close(from_child[0]);
        // The body may exit by itself with its own code. If it returns, _exit skips the exit
        // handlers inherited from the test, and stdio buffers too, so the body must flush what it
        // printed.
        body();
        ::_exit(0);
    }
    ::close(from_child[1]);
    return collect(pid, from_child[0]);
}

} // namespace testing_support
