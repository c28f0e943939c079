// The early reports: the banner, one or two lines, exit code 1.
#pragma once
#include <string_view>

#include "platform/bytes.h"

namespace control {

constexpr int exit_code_normal = 0;
constexpr int exit_code_refused = 1;

// A report line that names a file: before, the name, after. The two texts stay whole;
// a name too long for the rest of the 255 bytes loses its end.
platform::ByteString line_with_name(std::string_view before, std::string_view name, std::string_view after);

[[noreturn]] void report_and_exit(std::string_view line);
[[noreturn]] void report_and_exit(std::string_view first, std::string_view second);
// A report whose line holds a file name: its bytes show as glyphs, so that no name can
// ring, or move the cursor over the report.
[[noreturn]] void report_name_and_exit(std::string_view line);

} // namespace control
