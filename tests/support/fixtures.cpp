/*
 * Supplies temporary directories, sample text and two ways to start the viewer. run_viewer sees a
 * run through to its end and reads the program's standard output back from a file, while
 * open_viewer leaves the caller's session running on its first page. Both recognise that page by
 * the status field in row 25.
 */
#include "fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "child_process.h"

namespace testing_support {

TempDir::TempDir() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/blatter-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    dir_ = pattern;
}

// FTW_DEPTH visits the contents before their directory, which must be empty to be removed.
// FTW_PHYS does not follow symbolic links, so their targets stay.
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
        // One write may take fewer bytes than asked; the next goes on from there.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return full;
}

std::string TempDir::make_directory(const std::string& name) const {
    const std::string full = path(name);
    // For "a/b" this makes "a", and the call below makes "a/b". The search starts behind the
    // temporary directory's own slash, and a directory that already exists is left as it is.
    for (std::size_t slash = full.find('/', dir_.size() + 1); slash != std::string::npos; slash = full.find('/', slash + 1))
        ::mkdir(full.substr(0, slash).c_str(), 0755);
    ::mkdir(full.c_str(), 0755);
    return full;
}

RunResult run_viewer(const std::vector<std::string>& arguments, const std::string& keys) {
    const TempDir dir;
    const std::string output = dir.path("output");
    std::vector<std::string> command{blatter_binary()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    PtySession session;
    session.start_with_output(command, output);
    // The wait also ends when the program does, so running is asked again to tell a page from a
    // report.
    const bool viewing =
        session.wait_for([&] { return session.row_contains(25, "Zl:") || !session.running(); }) && session.running();
    // After a report, and without keys, nothing more is read from the terminal.
    if (viewing && !keys.empty()) session.send(keys);
    else session.close_terminal();
    RunResult result{session.wait_exit(), ""};
    std::ifstream file(output, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    result.output = bytes.str();
    return result;
}

bool open_viewer(PtySession& session, const std::string& path, const std::string& directory) {
    session.start({blatter_binary(), path}, directory);
    if (!session.wait_for([&] { return session.row_contains(25, "Zl:00001 Sp:001"); })) return false;
    session.settle();
    session.take_output();
    return true;
}

std::string numbered_text(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
    return bytes;
}

std::string status(int top_line, int first_column) {
    char text[32];
    // The widths pad but do not cut: 7 and 12 give "Zl:00007 Sp:012".
    std::snprintf(text, sizeof text, "Zl:%05d Sp:%03d", top_line, first_column);
    return text;
}

} // namespace testing_support
