#include "platform/process.h"

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/output.h"
#include "platform/terminal.h"
#include "platform/web/display.h"
#include "platform/web/page_calls.h"
#include "platform/web/stream_screen.h"

namespace platform::process {
namespace {

// The page passes the chosen file's name as the one argument.
struct CommandLine {
    int count = 0;
    char** words = nullptr;
};

CommandLine command_line;

} // namespace

void start(int count, char** words) {
    command_line = {count, words};
    console::reset();
    stream_screen::reset();
    display::reset();
    terminal::install_signal_handlers();
}

int argument_count() { return command_line.count > 0 ? command_line.count - 1 : 0; }

ByteString argument(int n) { return cp437::from_utf8(native_argument(n)); }

const char* native_argument(int n) { return n >= 1 && n <= argument_count() ? command_line.words[n] : ""; }

void exit(int code) {
    if (console::direct_mode()) output::discard();
    terminal::restore();
    output::flush();
    page_calls::end_run(code);
}

} // namespace platform::process
