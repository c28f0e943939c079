#include "platform/terminal.h"

#include "platform/console.h"
#include "platform/renderer.h"
#include "platform/web/display.h"

namespace platform::terminal {

// The page has no signals: Ctrl+C comes as a key, and closing the page ends everything.
void install_signal_handlers() {}

// The canvas is always there.
Readiness prepare_full_screen() { return Readiness::ready; }

// The canvas shows the full screen from the next flush on; the normal console is kept
// beneath it, as a terminal keeps its normal screen beneath the alternate one.
void enter_full_screen() { web::display::show_full_screen(true); }

void restore() {
    if (!web::display::full_screen_shown()) return;
    web::display::show_full_screen(false);
    renderer::flush();
}

Size size() { return {console::screen_columns, console::screen_rows}; }

} // namespace platform::terminal
