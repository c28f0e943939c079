// The words of a Windows command line. Pure, so that it builds and is tested everywhere.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform::windows::command_line {

// The words of a command line (UTF-8), the program's name first, split as the
// Microsoft C runtime splits them: blanks, tabs and the other bytes up to 0x20
// separate words outside quotes; 2n backslashes and a quote give n backslashes and
// open or close a quoted part, 2n+1 give n and a literal quote; inside a quoted part
// two quotes give one. The program's name ends at its closing quote or first blank.
std::vector<std::string> split(std::string_view line);

} // namespace platform::windows::command_line
