/*
 * Keeps one file open for reading at a time through POSIX calls, together with a status code.
 * read() reports a failure through its error argument and leaves the stored status alone;
 * set_status() can record it. close() must come before the next open(), which simply overwrites
 * the descriptor.
 */
#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/descriptors.h"

namespace platform::files {
namespace {

struct OpenFile {
    int descriptor = -1;
    int status = 0;
};

OpenFile file;

// Status codes in the spirit of the DOS error numbers.
constexpr int status_not_open = 103;
constexpr int status_read_fault = 100;

} // namespace

bool attributes(const char* name, unsigned char& attribute) {
    struct stat entry {};
    if (::stat(name, &entry) != 0) return false;
    attribute = S_ISDIR(entry.st_mode) ? attribute_directory : 0;
    return true;
}

void backend::open(const char* name) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
    int descriptor;
    // A FIFO without a writer blocks here; a signal interrupts it and Ctrl+C ends the run.
    do descriptor = ::open(name, flags);
    while (descriptor < 0 && errno == EINTR);
    descriptor = descriptors::above_standard(descriptor);
    file.descriptor = descriptor;
    file.status = descriptor < 0 ? (errno != 0 ? errno : status_not_open) : 0;
}

void backend::close() {
    if (file.descriptor < 0) {
        file.status = status_not_open;
        return;
    }
    if (::close(file.descriptor) != 0) file.status = errno;
    // The descriptor is given up even when the system's close fails, so it is not closed twice.
    file.descriptor = -1;
}

namespace backend {

long read(char* buffer, std::size_t capacity, int& error) {
    if (file.descriptor < 0) {
        error = status_not_open;
        return -1;
    }
    for (;;) {
        const ssize_t count = ::read(file.descriptor, buffer, capacity);
        if (count >= 0) return static_cast<long>(count);
        // An interrupted read is tried again, so a signal is not reported as an error.
        if (errno == EINTR) continue;
        error = errno != 0 ? errno : status_read_fault;
        return -1;
    }
}

void set_status(int status) { file.status = status; }

} // namespace backend

int status() {
    const int result = file.status;
    // Asking for the status clears it, so a second call returns 0 until a new one is stored.
    file.status = 0;
    return result;
}

} // namespace platform::files
