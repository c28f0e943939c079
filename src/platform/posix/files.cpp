#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/descriptors.h"
#include "platform/read_ahead.h"

namespace platform::files {
namespace {

struct OpenFile {
    int descriptor = -1;
    int status = 0;
};

OpenFile file;
read_ahead::Block ahead;

// Status codes in the spirit of the DOS error numbers.
constexpr int status_not_open = 103;
constexpr int status_read_fault = 100;

// One read from the system, again after a signal; -1 with error set on failure.
long read_from_system(char* buffer, std::size_t capacity, int& error) {
    for (;;) {
        const ssize_t count = ::read(file.descriptor, buffer, capacity);
        if (count >= 0) return static_cast<long>(count);
        if (errno == EINTR) continue;
        error = errno != 0 ? errno : status_read_fault;
        return -1;
    }
}

} // namespace

bool attributes(const char* name, unsigned char& attribute) {
    struct stat entry {};
    if (::stat(name, &entry) != 0) return false;
    attribute = S_ISDIR(entry.st_mode) ? attribute_directory : 0;
    return true;
}

void open_for_reading(const char* name) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
    int descriptor;
    // A FIFO without a writer blocks here; a signal interrupts it and Ctrl+C ends the run.
    do descriptor = ::open(name, flags);
    while (descriptor < 0 && errno == EINTR);
    descriptor = descriptors::above_standard(descriptor);
    file.descriptor = descriptor;
    file.status = descriptor < 0 ? (errno != 0 ? errno : status_not_open) : 0;
    read_ahead::forget(ahead);
}

long read_bytes(char* buffer, std::size_t capacity) {
    if (file.descriptor < 0) {
        file.status = status_not_open;
        return -1;
    }
    if (read_ahead::empty(ahead)) {
        int error = 0;
        const long count = read_from_system(ahead.bytes, read_ahead::block_size, error);
        if (count < 0) {
            // When the large read fails, the caller's own read decides, so that a failure
            // shows at the same place as with reads of the caller's size.
            const long own = read_from_system(buffer, capacity, error);
            if (own < 0) file.status = error;
            return own;
        }
        if (count == 0) return 0;
        read_ahead::filled(ahead, static_cast<std::size_t>(count));
    }
    return static_cast<long>(read_ahead::take(ahead, buffer, capacity));
}

void close() {
    if (file.descriptor < 0) {
        file.status = status_not_open;
        return;
    }
    if (::close(file.descriptor) != 0) file.status = errno;
    file.descriptor = -1;
    read_ahead::forget(ahead);
}

int status() {
    const int result = file.status;
    file.status = 0;
    return result;
}

} // namespace platform::files
