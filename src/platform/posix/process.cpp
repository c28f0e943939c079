#include "platform/process.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/output.h"
#include "platform/posix/system.h"
#include "platform/terminal.h"

namespace platform::process {
namespace {

constexpr int exit_code_output_failed = 1;

} // namespace

void start(int count, char** words) {
    keep_command_line(count, words);
    console::reset();
    terminal::install_signal_handlers();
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
