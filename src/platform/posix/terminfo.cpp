#include "platform/posix/terminfo.h"

#include <cstdlib>
#include <unistd.h>

#include "platform/posix/terminfo_file.h"

// Last: term.h defines a macro for every capability's long name.
#include <curses.h>
#include <term.h>

namespace platform::posix::terminfo {
namespace {

// read_from_file: the entry's own file, read here; loaded: ncurses has it.
enum class State { not_read, read_from_file, loaded, missing };

State state = State::not_read;
terminfo_file::Entry entry;

constexpr int no_descriptor = -1;

// terminfo's calls take names as char*, though they never change them.
char* writable(const char* name) { return const_cast<char*>(name); }

} // namespace

bool load() {
    if (state == State::not_read && terminfo_file::find(name(), entry)) state = State::read_from_file;
    if (state == State::not_read) {
        const char* term = std::getenv("TERM");
        int error = 0;
        // Only the entry's capabilities are read. No descriptor: ncurses then neither saves
        // the terminal's modes nor asks its size, calls this program has no use for.
        ::use_env(FALSE);
        const bool found = term != nullptr && *term != '\0' && ::setupterm(term, no_descriptor, &error) == OK;
        state = found ? State::loaded : State::missing;
    }
    return state == State::read_from_file || state == State::loaded;
}

std::string_view string(const char* capability) {
    if (state == State::read_from_file) {
        const char* value = terminfo_file::string(entry, capability);
        return value != nullptr ? value : std::string_view();
    }
    if (state != State::loaded) return {};
    const char* value = ::tigetstr(writable(capability));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

bool flag(const char* capability) {
    if (state == State::read_from_file) return terminfo_file::flag(entry, capability);
    return state == State::loaded && ::tigetflag(writable(capability)) > 0;
}

int number(const char* capability) {
    if (state == State::read_from_file) return terminfo_file::number(entry, capability);
    if (state != State::loaded) return -1;
    const int value = ::tigetnum(writable(capability));
    return value >= 0 ? value : -1;
}

const char* fill(const char* format, int first, int second) { return ::tiparm(format, first, second); }

std::string_view name() {
    const char* term = std::getenv("TERM");
    return term != nullptr ? term : "";
}

} // namespace platform::posix::terminfo
