#include "platform/process.h"

#include <cstdlib>
#include <unistd.h>

namespace platform::process::backend {

void take_command_line(int count, char** words) { keep_command_line(count, words); }

void end(int code) { std::exit(code); }

void end_at_once(int code) { ::_exit(code); }

} // namespace platform::process::backend
