// The key decoder on arbitrary byte streams, cut into chunks, with waits in between.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/key_decoder.h"

namespace key_decoder = platform::key_decoder;
namespace keys = platform::keys;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    key_decoder::reset();
    std::size_t escapes_in = 0, escapes_out = 0, i = 0;
    platform::keys::Key key{};
    auto take_all = [&](bool timed_out) {
        int taken = 0;
        while (key_decoder::take(key, timed_out)) {
            if (!key.extended && key.code == 0x1B) ++escapes_out;
            if (++taken > 1000) std::abort(); // a take that never ends
        }
    };
    // Each control byte says how many bytes the next chunk has and whether a wait follows it.
    while (i < size) {
        const std::uint8_t control = data[i++];
        std::size_t chunk = control & 0x3F;
        if (chunk > size - i) chunk = size - i;
        while (chunk > 0) {
            const std::size_t n = chunk < key_decoder::room() ? chunk : key_decoder::room();
            if (n == 0) std::abort(); // the queue must always make room by decoding
            for (std::size_t k = 0; k < n; ++k) escapes_in += data[i + k] == 0x1B;
            key_decoder::push(reinterpret_cast<const char*>(data + i), n);
            i += n;
            chunk -= n;
            take_all(false);
        }
        if (control & 0x40) take_all(true);
        if (key_decoder::room() > key_decoder::queue_capacity) std::abort();
    }
    for (int wait = 0; wait < 3; ++wait) take_all(true);
    if (!key_decoder::empty()) std::abort();        // every byte consumed
    if (escapes_out > escapes_in) std::abort(); // no ESC made out of a sequence
    return 0;
}
