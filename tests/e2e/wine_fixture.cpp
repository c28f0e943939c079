// A test build of the Windows program's console handling: it shows a screen as the
// viewer does and then ends the way its argument names, for the console probe to see
// what came back:
//   access-violation, stack-overflow, abort   crashes while the screen shows
//   without-own-buffer                        draws on the console's own buffer, ends on ESC
#include <cstdlib>
#include <string_view>

#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/renderer.h"
#include "platform/windows/system.h"

namespace console = platform::console;

namespace {

volatile int* volatile nowhere = nullptr;
volatile int depth_reached = 0;
volatile bool endless = true;

// Small frames, so that the overflow comes near the top of the stack's guard page.
__attribute__((noinline)) int recurse(int depth) {
    volatile char frame[32];
    frame[0] = static_cast<char>(depth);
    depth_reached = depth;
    return endless ? recurse(depth + 1) + frame[0] : 0;
}

// The viewer's layout: a title bar, text rows that scroll, the key bar on the last row.
void show_screen() {
    console::enter_direct_mode();
    console::set_scrolling_rows(2, console::screen_rows - 1);
    console::set_attribute(0x1B);
    console::clear_screen();
    console::set_attribute(0x30);
    console::move_cursor(1, 1);
    console::write_text(" KORNBLUM TOOLS");
    for (int row = 2; row < console::screen_rows; ++row) {
        console::set_attribute(0x1B);
        console::move_cursor(1, row);
        console::write_text("Zeile ");
        console::write_text(std::string_view("0123456789").substr(static_cast<std::size_t>(row % 10), 1));
    }
    console::set_attribute(0x30);
    console::move_cursor(1, console::screen_rows);
    console::write_text(" ESC");
    console::hide_cursor();
    console::move_cursor(console::screen_columns, console::screen_rows);
    platform::renderer::flush();
}

} // namespace

int main(int argc, char** argv) {
    platform::process::start(argc, argv);
    const std::string_view how = argc > 1 ? argv[1] : "";
    if (how == "without-own-buffer") platform::windows::refuse_own_screen_buffer();
    show_screen();
    if (how == "access-violation") *nowhere = 1;
    if (how == "stack-overflow") return recurse(0);
    if (how == "abort") std::abort();
    while (!(platform::keyboard::read_key() == platform::keys::Key{false, platform::keys::escape})) {
    }
    console::leave_direct_mode();
    platform::process::exit(0);
}
