#include "platform/process.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/output.h"
#include "platform/posix/tty.h"
#include "platform/terminal.h"

namespace platform::process {
namespace {

struct CommandLine {
    int count = 0;
    char** words = nullptr;
};

CommandLine command_line;
constexpr int exit_code_output_failed = 1;

} // namespace

void start(int count, char** words) {
    command_line = {count, words};
    console::reset();
    terminal::install_signal_handlers();
}

int argument_count() { return command_line.count > 0 ? command_line.count - 1 : 0; }

ByteString argument(int n) { return cp437::from_utf8(native_argument(n)); }

const char* native_argument(int n) {
    return n >= 1 && n <= argument_count() ? command_line.words[n] : "";
}

void exit(int code) {
    if (console::direct_mode()) output::discard();
    terminal::restore();
    output::flush();
    // Closing lines that could not be written (a full disk, a closed output) make a normal
    // end a failed one.
    if (code == 0 && terminal::output_failed()) code = exit_code_output_failed;
    std::exit(code);
}

} // namespace platform::process
