// The renderer against libvterm: arbitrary changes of the cell buffer, on every terminal
// profile and size, must show exactly, with only the sequences each profile has.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "posix/render_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const auto terminals = render_check::terminals();
    static const auto sizes = render_check::sizes();
    const auto& terminal = terminals[data[0] % terminals.size()];
    const auto screen = sizes[data[1] % sizes.size()];
    const std::string failure = render_check::run(terminal, screen, data + 2, size - 2);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
