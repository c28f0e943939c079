#include "platform/files.h"

#include "platform/read_ahead.h"

namespace platform::files {
namespace {

read_ahead::Block ahead;

} // namespace

// The bytes read ahead belong to the file open when they were read.
void open_for_reading(const char* name) {
    read_ahead::forget(ahead);
    backend::open(name);
}

void close() {
    read_ahead::forget(ahead);
    backend::close();
}

long read_bytes(char* buffer, std::size_t capacity) {
    if (read_ahead::empty(ahead)) {
        int error = 0;
        const long count = backend::read(ahead.bytes, read_ahead::block_size, error);
        if (count < 0) {
            // When the large read fails, the caller's own read decides, so that a failure
            // shows at the same place as with reads of the caller's size.
            const long own = backend::read(buffer, capacity, error);
            if (own < 0) backend::set_status(error);
            return own;
        }
        if (count == 0) return 0;
        read_ahead::filled(ahead, static_cast<std::size_t>(count));
    }
    return static_cast<long>(read_ahead::take(ahead, buffer, capacity));
}

} // namespace platform::files
