// The renderer against libvterm: arbitrary changes of the cell buffer, on every terminal
// profile and size, must show exactly, with only the sequences each profile has. One
// emulator per size serves every run, reset at its start.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "posix/render_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const auto terminals = render_check::terminals();
    static const auto sizes = render_check::sizes();
    static std::vector<std::unique_ptr<testing_support::Emulator>> emulators(sizes.size());
    const auto& terminal = terminals[data[0] % terminals.size()];
    const std::size_t which = data[1] % sizes.size();
    if (!emulators[which]) emulators[which] = std::make_unique<testing_support::Emulator>(sizes[which].columns, sizes[which].rows);
    const std::string failure = render_check::run_on(*emulators[which], terminal, data + 2, size - 2);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
