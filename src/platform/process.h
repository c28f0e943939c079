// The command line, and the start and the end of a run.
#pragma once

#include "platform/bytes.h"

namespace platform::process {

// Takes the command line and installs the signal handling; the console starts blank.
void start(int count, char** words);

// The number of arguments after the program's name.
int argument_count();

// Argument n (from 1) in its CP437 form, cut at 255 bytes.
ByteString argument(int n);

// Argument n exactly as the user gave it: the name every file-system call uses.
const char* native_argument(int n);

// Hands the terminal back and ends the process. Normal-console text still buffered is
// written; a frame not yet shown is dropped. Closing lines that could not be written
// make a normal end a failed one.
[[noreturn]] void exit(int code);

// What each backend (posix/, windows/, web/process.cpp) provides; start(), exit() and
// terminal::break_off() do the rest.
namespace backend {

// Takes the words of the command line from main()'s or from the system's own, and hands
// them to keep_command_line().
void take_command_line(int count, char** words);

// Ends the process with the exit code, as a normal end does.
[[noreturn]] void end(int code);

// Ends the process at once, in a signal handler too.
[[noreturn]] void end_at_once(int code);

} // namespace backend

// For take_command_line(): the words of the command line, the program's name first.
// They must live for the whole run.
void keep_command_line(int count, const char* const* words);

} // namespace platform::process
