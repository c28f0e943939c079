// A compiled terminfo entry read straight from its file, in the places ncurses looks
// and in its order, so that the start needs neither ncurses' search of its database
// (a dozen system calls) nor its tables. Anything out of the ordinary (no file in those
// places, a format not known here, an entry that setupterm() would refuse or change)
// is left to ncurses: find() then says no.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::posix::terminfo_file {

// The largest compiled entry ncurses reads (its MAX_ENTRY_SIZE).
constexpr std::size_t largest_entry = 32768;
// The longest terminal name ncurses accepts (its MAX_NAME_SIZE).
constexpr std::size_t longest_name = 512;

enum class Kind : std::uint8_t { flag, number, string };

// Where one section of the entry lies in its bytes.
struct Section {
    std::size_t at = 0;
    std::size_t count = 0;
};

// The counts go first, on the page of the first bytes: an entry fills a page or two.
struct Entry {
    std::size_t length = 0;
    std::size_t number_size = 2;  // 4 in the format for 32-bit numbers
    Section flags, numbers, strings;
    std::size_t string_table = 0, string_table_size = 0;
    // The extended capabilities: values as above, and their names after the string values.
    Section extended_flags, extended_numbers, extended_strings;
    std::size_t extended_table = 0, extended_table_size = 0;
    std::size_t extended_names = 0;       // their offsets
    std::size_t extended_names_start = 0; // in the table, after the last string value
    char bytes[largest_entry];
};

// Reads the entry for the terminal name from the first of the places that has a file for
// it; false when none has, or when ncurses must decide (see above).
bool find(std::string_view term, Entry& entry);

// Checks the bytes held in entry.bytes[0, entry.length) and finds their sections; false
// when they are not a compiled entry this reader knows.
bool parse(Entry& entry);

// Whether setupterm() takes the entry as it stands: it refuses generic and hard-copy
// terminals, and a one-character CC in the environment rewrites an entry's strings.
bool setupterm_takes_as_is(const Entry& entry);

// A capability by its terminfo name, as tigetflag(), tigetnum() and tigetstr() give it:
// false, -1 or null when the entry lacks it (or has it cancelled).
bool flag(const Entry& entry, std::string_view name);
int number(const Entry& entry, std::string_view name);
const char* string(const Entry& entry, std::string_view name);

// The position of a standard capability in terminfo's order, which every compiled entry
// keeps; -1 for a name that is not one.
int standard_index(Kind kind, std::string_view name);

} // namespace platform::posix::terminfo_file
