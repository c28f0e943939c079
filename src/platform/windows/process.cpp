#include "platform/process.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/windows/command_line.h"
#include "platform/windows/system.h"
#include "platform/windows/wide.h"

namespace platform::process::backend {
namespace {

// The words of the command line in UTF-8, the program's name first, and the pointers
// the command line is read through.
std::vector<std::string> words;
std::vector<const char*> word_pointers;

} // namespace

// The C runtime's argv is in the ANSI code page, which loses names; the wide command line does not.
void take_command_line(int, char**) {
    words = windows::command_line::split(windows::wide::to_utf8(::GetCommandLineW()));
    word_pointers.clear();
    for (const std::string& word : words) word_pointers.push_back(word.c_str());
    keep_command_line(static_cast<int>(word_pointers.size()), word_pointers.data());
}

void end(int code) {
    windows::close_console();
    std::exit(code);
}

void end_at_once(int code) { ::ExitProcess(static_cast<UINT>(code)); }

} // namespace platform::process::backend
