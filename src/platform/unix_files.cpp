#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unix_descriptors.h"

// The file calls of POSIX, which the page's program has too, over emscripten's file system.
namespace platform::files {
namespace {

int descriptor = -1; // the open file's

} // namespace

bool attributes(const char* name, unsigned char& attribute) {
    struct stat entry {};
    if (::stat(name, &entry) != 0) return false;
    attribute = S_ISDIR(entry.st_mode) ? attribute_directory : 0;
    return true;
}

namespace backend {

bool open(const char* name, int& error) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
    // A FIFO without a writer blocks here; a signal interrupts it and Ctrl+C ends the run.
    do descriptor = ::open(name, flags);
    while (descriptor < 0 && errno == EINTR);
    descriptor = descriptors::above_standard(descriptor);
    error = errno;
    return descriptor >= 0;
}

bool close(int& error) {
    const bool closed = ::close(descriptor) == 0;
    error = errno;
    descriptor = -1;
    return closed;
}

long read(char* buffer, std::size_t capacity, int& error) {
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, capacity);
        if (count >= 0) return static_cast<long>(count);
        if (errno == EINTR) continue;
        error = errno;
        return -1;
    }
}

} // namespace backend

} // namespace platform::files
