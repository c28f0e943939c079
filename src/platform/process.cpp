/*
 * Shares the start and end of a run between the backends: start() has the backend hand the words
 * to keep_command_line(), which the argument functions then read, and both ways out restore the
 * terminal before their last text and end the process last.
 */
#include "platform/process.h"

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/normal_console.h"
#include "platform/terminal.h"

namespace platform::process {
namespace {

struct CommandLine {
    int count = 0;
    const char* const* words = nullptr;
};

CommandLine command_line;

constexpr int exit_code_output_failed = 1;

} // namespace

void start(int count, char** words) {
    backend::take_command_line(count, words);
    console::reset();
    terminal::install_signal_handlers();
}

void exit(int code) {
    if (console::direct_mode()) normal_console::take_over();
    terminal::restore();
    normal_console::flush();
    // Asked after the flush, which can itself fail; a nonzero code is kept as it is.
    if (code == 0 && normal_console::output_failed()) code = exit_code_output_failed;
    backend::end(code);
}

void keep_command_line(int count, const char* const* words) { command_line = {count, words}; }

int argument_count() { return command_line.count > 0 ? command_line.count - 1 : 0; }

ByteString argument(int n) { return cp437::from_utf8(native_argument(n)); }

// Index 0, the program's name, and indexes past the last argument give an empty string.
const char* native_argument(int n) { return n >= 1 && n <= argument_count() ? command_line.words[n] : ""; }

} // namespace platform::process

namespace platform::terminal {

void break_off() {
    restore();
    normal_console::write_break_line();
    process::backend::end_at_once(exit_code_break);
}

} // namespace platform::terminal
