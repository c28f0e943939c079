#include "platform/terminal.h"

#include "platform/console.h"
#include "platform/renderer.h"
#include "platform/web/display.h"
#include "platform/web/page_calls.h"
#include "platform/web/stream_screen.h"

namespace platform::terminal {
namespace {


} // namespace

// The page has no signals: Ctrl+C comes as a key, and closing the page ends everything.
void install_signal_handlers() {}

// The canvas is always there.
Readiness prepare_full_screen() { return Readiness::ready; }

// The canvas shows the full screen from the next flush on; the normal console is kept
// beneath it, as a terminal keeps its normal screen beneath the alternate one.
void enter_full_screen() { display::show_full_screen(true); }

void restore() {
    if (!display::full_screen_shown()) return;
    display::show_full_screen(false);
    renderer::flush();
}

void break_off() {
    restore();
    static constexpr char line[] = "^C\n";
    write_all(line, sizeof line - 1);
    page_calls::end_run(exit_code_break);
}

// The normal console's text goes onto its screen, which shows at once unless the
// full screen is in front of it.
void write_all(const char* bytes, std::size_t length) {
    stream_screen::write(bytes, length);
    if (!display::full_screen_shown()) renderer::flush();
}

// Reports go to the same screen, as on a PC's console.
void write_error(const char* bytes, std::size_t length) { write_all(bytes, length); }

bool output_is_terminal() { return true; }

Size size() { return {console::screen_columns, console::screen_rows}; }

} // namespace platform::terminal
