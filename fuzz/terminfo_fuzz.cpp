// The compiled terminfo reader on any bytes: a file the user's TERMINFO or ~/.terminfo may
// hold. Whatever it accepts, each capability it gives lies within the entry's bytes, and
// a string ends there with its NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/posix/terminfo_file.h"

namespace {

namespace terminfo_file = platform::posix::terminfo_file;

terminfo_file::Entry entry;

// The names this program asks for, and a few it does not, of each kind.
constexpr std::string_view flag_names[] = {"am", "xenl", "gn", "hc", "bce", "XT", "AX"};
constexpr std::string_view number_names[] = {"colors", "cols", "lines", "pairs", "U8"};
constexpr std::string_view string_names[] = {"cup", "smcup", "rmcup", "sgr0", "ich", "ich1", "cmdch", "setaf",
                                             "kcuu1", "kend", "XM", "kLFT5", "kRIT5", "Ms", "E3"};

void check_string(const char* value) {
    if (value == nullptr) return;
    const char* const end = entry.bytes + entry.length;
    if (value < entry.bytes || value >= end || std::memchr(value, '\0', static_cast<std::size_t>(end - value)) == nullptr)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > terminfo_file::largest_entry) return 0;
    std::memcpy(entry.bytes, data, size);
    entry.length = size;
    if (!terminfo_file::parse(entry)) return 0;
    (void)terminfo_file::setupterm_takes_as_is(entry);
    for (std::string_view name : flag_names) (void)terminfo_file::flag(entry, name);
    for (std::string_view name : number_names) (void)terminfo_file::number(entry, name);
    for (std::string_view name : string_names) check_string(terminfo_file::string(entry, name));
    return 0;
}
