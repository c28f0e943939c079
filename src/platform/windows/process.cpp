#include "platform/process.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/output.h"
#include "platform/terminal.h"
#include "platform/windows/command_line.h"
#include "platform/windows/console_handles.h"
#include "platform/windows/wide.h"
#include "platform/windows/win32.h"

namespace platform::process {
namespace {

// The words of the command line in UTF-8, the program's name first, and the pointers
// the command line is read through.
std::vector<std::string> words;
std::vector<const char*> word_pointers;
constexpr int exit_code_output_failed = 1;

} // namespace

// The C runtime's argv is in the ANSI code page, which loses names; the wide command line does not.
void start(int, char**) {
    words = command_line::split(wide::to_utf8(::GetCommandLineW()));
    word_pointers.clear();
    for (const std::string& word : words) word_pointers.push_back(word.c_str());
    keep_command_line(static_cast<int>(word_pointers.size()), word_pointers.data());
    console::reset();
    terminal::install_signal_handlers();
}

void exit(int code) {
    if (console::direct_mode()) output::discard();
    terminal::restore();
    terminal::close_console();
    output::flush();
    // Closing lines that could not be written (a full disk, a closed output) make a normal
    // end a failed one.
    if (code == 0 && terminal::output_failed()) code = exit_code_output_failed;
    std::exit(code);
}

} // namespace platform::process
