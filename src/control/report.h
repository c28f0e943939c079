// The early reports: the banner, one or two lines, exit code 1.
#pragma once
#include <string_view>

namespace control {

constexpr int exit_code_normal = 0;
constexpr int exit_code_refused = 1;

[[noreturn]] void report_and_exit(std::string_view line);
[[noreturn]] void report_and_exit(std::string_view first, std::string_view second);
// A report whose line holds a file name: its bytes show as glyphs, so that no name can
// ring, or move the cursor over the report.
[[noreturn]] void report_name_and_exit(std::string_view line);

} // namespace control
