// The descriptors the program opens for itself (the file, the terminal, the wake pipe)
// stay clear of 0, 1 and 2 even when those were closed at start: the keyboard must not
// be read from a pipe of ours, nor the end screen written into the file being read.
#pragma once
#include <fcntl.h>
#include <unistd.h>

namespace platform::descriptors {

constexpr int first_own = 3;

// The descriptor moved to first_own or above, close-on-exec; -1 stays -1, and so does a failed move.
inline int above_standard(int descriptor) {
    if (descriptor < 0 || descriptor >= first_own) return descriptor;
    const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, first_own);
    ::close(descriptor);
    return moved;
}

} // namespace platform::descriptors
