#include "platform/process.h"

#include "platform/web/system.h"

namespace platform::process::backend {

// The page passes the chosen file's name as the one argument.
void take_command_line(int count, char** words) { keep_command_line(count, words); }

// The page is told, and ends the run.
void end(int code) { web::page_calls::end_run(code); }

void end_at_once(int code) { web::page_calls::end_run(code); }

} // namespace platform::process::backend
