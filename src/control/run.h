// One run: load the file, view it, release it, end.
#pragma once

namespace control {

// Opens, loads and closes the file, lets the user view it, releases it, ends. Never returns.
[[noreturn]] void view_file();

// Hands the screen back, writes the two closing lines, exit code 0.
[[noreturn]] void show_end_screen();

} // namespace control
