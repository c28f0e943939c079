// The command line and the end of the process.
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

// For the backends' start(): the words of the command line, the program's name first.
// They must live for the whole run.
void keep_command_line(int count, const char* const* words);

// Hands the terminal back and ends the process. Normal-console text still buffered is
// written; a frame not yet shown is dropped.
[[noreturn]] void exit(int code);

} // namespace platform::process
