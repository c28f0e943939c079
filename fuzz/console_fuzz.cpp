// The console's cell buffer and the renderer on arbitrary operations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/console.h"
#include "platform/output.h"
#include "platform/renderer.h"

namespace console = platform::console;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    console::reset(true);
    platform::renderer::invalidate();
    std::size_t i = 0;
    auto next = [&]() -> int { return i < size ? data[i++] : 0; };
    while (i < size) {
        switch (next() % 7) {
        case 0: console::set_attribute(static_cast<unsigned char>(next())); break;
        case 1: console::move_cursor(next() - 20, next() - 20); break;
        case 2: {
            const std::size_t length = static_cast<std::size_t>(next());
            const std::size_t available = size - i < length ? size - i : length;
            console::write_text({reinterpret_cast<const char*>(data + i), available});
            i += available;
            break;
        }
        case 3: console::clear_to_end_of_line(); break;
        case 4: console::clear_screen(); break;
        case 5: next() & 1 ? console::hide_cursor() : console::restore_cursor(); break;
        case 6:
            platform::output::discard();
            platform::renderer::render();
            platform::output::discard();
            break;
        }
        const int column = console::cursor_column(), row = console::cursor_row();
        if (column < 1 || column > console::screen_columns || row < 1 || row > console::screen_rows) std::abort();
    }
    // A frame after no change is empty.
    platform::output::discard();
    platform::renderer::render();
    platform::output::discard();
    platform::renderer::render();
    if (!platform::output::contents().empty()) std::abort();
    return 0;
}
