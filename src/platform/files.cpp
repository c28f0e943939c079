#include "platform/files.h"

#include "platform/read_ahead.h"

namespace platform::files {
namespace {

struct OpenFile {
    bool open = false;
    int status = 0;
};

constinit OpenFile file{};
constinit read_ahead::Block ahead{};

// Status codes in the spirit of the DOS error numbers, for a failure the system gives
// no code of its own for.
constexpr int status_not_open = 103;
constexpr int status_read_fault = 100;

int status_of(int error, int otherwise) { return error != 0 ? error : otherwise; }

} // namespace

// The bytes read ahead belong to the file open when they were read.
void open_for_reading(const char* name) {
    read_ahead::forget(ahead);
    int error = 0;
    file.open = backend::open(name, error);
    file.status = file.open ? 0 : status_of(error, status_not_open);
}

void close() {
    read_ahead::forget(ahead);
    if (!file.open) {
        file.status = status_not_open;
        return;
    }
    file.open = false;
    int error = 0;
    if (!backend::close(error)) file.status = status_of(error, status_read_fault);
}

ReadBytes read_bytes(std::size_t capacity) {
    if (!file.open) {
        file.status = status_not_open;
        return {ahead.bytes, -1};
    }
    if (read_ahead::empty(ahead)) {
        int error = 0;
        const long count = backend::read(ahead.bytes, read_ahead::block_size, error);
        if (count < 0) {
            // When the large read fails, the caller's own read decides, so that a failure
            // shows at the same place as with reads of the caller's size. What it gives is
            // not kept: the next read asks for a block again.
            const std::size_t own_size = capacity < read_ahead::block_size ? capacity : read_ahead::block_size;
            const long own = backend::read(ahead.bytes, own_size, error);
            if (own < 0) file.status = status_of(error, status_read_fault);
            return {ahead.bytes, own};
        }
        if (count == 0) return {ahead.bytes, 0};
        read_ahead::filled(ahead, static_cast<std::size_t>(count));
    }
    return read_ahead::take(ahead, capacity);
}

int status() {
    const int result = file.status;
    file.status = 0;
    return result;
}

} // namespace platform::files
