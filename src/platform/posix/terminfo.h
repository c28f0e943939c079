// The user's terminal as the terminfo database describes it, read once.
#pragma once
#include <string_view>

namespace platform::posix::terminfo {

// Reads the entry for TERM; false when TERM is unset or has no entry. Later calls
// return the first answer.
bool load();

// A string capability by its terminfo name, as stored (parameters not yet filled in);
// empty when the entry lacks it or none was loaded.
std::string_view string(const char* name);
// A boolean capability; false when absent or none was loaded.
bool flag(const char* name);
// A numeric capability; -1 when absent or none was loaded.
int number(const char* name);

// A parameterised string with its parameters filled in (terminfo's tiparm); the result
// lasts until the next call. Null when the format is malformed.
const char* fill(const char* format, int first, int second = 0);

// The value of TERM; empty when unset.
std::string_view name();

} // namespace platform::posix::terminfo
