// The command line: one file name, or one of the nine help switches.
#pragma once
#include <string_view>

#include "platform/files.h"

namespace control {

// Returns only when the argument names an existing file; every other outcome ends the program.
void check_arguments();

// The file name held for the whole run.
const platform::FileName& file_name();

bool file_exists(const char* name);

bool is_help_switch(std::string_view argument);

// Writes the information text.
void show_info_screen();

} // namespace control
