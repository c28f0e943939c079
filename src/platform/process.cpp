/*
 * Keeps the pointer to the command line's words rather than copies, and answers the argument
 * queries from it.
 */
#include "platform/process.h"

#include "platform/cp437.h"

namespace platform::process {
namespace {

struct CommandLine {
    int count = 0;
    const char* const* words = nullptr;
};

CommandLine command_line;

} // namespace

void keep_command_line(int count, const char* const* words) { command_line = {count, words}; }

int argument_count() { return command_line.count > 0 ? command_line.count - 1 : 0; }

ByteString argument(int n) { return cp437::from_utf8(native_argument(n)); }

// With a count of 3, n may be 1 or 2; anything else gives an empty string.
const char* native_argument(int n) { return n >= 1 && n <= argument_count() ? command_line.words[n] : ""; }

} // namespace platform::process
