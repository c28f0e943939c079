#include "platform/process.h"

#include "platform/console.h"
#include "platform/output.h"
#include "platform/terminal.h"
#include "platform/web/display.h"
#include "platform/web/page_calls.h"
#include "platform/web/stream_screen.h"

namespace platform::process {

// The page passes the chosen file's name as the one argument.
void start(int count, char** words) {
    keep_command_line(count, words);
    console::reset();
    stream_screen::reset();
    display::reset();
    terminal::install_signal_handlers();
}

void exit(int code) {
    if (console::direct_mode()) output::discard();
    terminal::restore();
    output::flush();
    page_calls::end_run(code);
}

} // namespace platform::process
