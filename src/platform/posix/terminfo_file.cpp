#include "platform/posix/terminfo_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/unix_descriptors.h"

// Last: term.h defines a macro for every capability's long name.
#include <curses.h>
#include <term.h>

namespace platform::posix::terminfo_file {
namespace {

// The magic numbers of the two compiled formats: 16-bit numbers, and 32-bit ones (ncurses 6.1).
constexpr int magic_short_numbers = 0432;
constexpr int magic_long_numbers = 01036;
constexpr std::size_t header_size = 12;          // six 16-bit counts
constexpr std::size_t extended_header_size = 10; // five more
// In the format for 16-bit numbers ncurses takes no extended part whose table or count of
// names reaches these (its MAX_ENTRY_SIZE1 and half of it), though tic writes such entries.
constexpr std::size_t legacy_extended_limit = 4096;
constexpr std::size_t legacy_extended_names_limit = legacy_extended_limit / 2;
// Capability counts of terminfo's standard order (ncurses' BOOLCOUNT, NUMCOUNT, STRCOUNT).
constexpr std::size_t standard_flags = 44;
constexpr std::size_t standard_numbers = 39;
constexpr std::size_t standard_strings = 414;
constexpr int absent = -1;
constexpr int cancelled = -2;

// Where ncurses as Debian builds it looks after TERMINFO, ~/.terminfo and TERMINFO_DIRS;
// an empty member of TERMINFO_DIRS is the first of them. The build checks that the ncurses
// it links has these places (infocmp -D); where it has others, ncurses reads every entry.
constexpr const char* system_places[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
#ifdef BLATTER_NCURSES_LOOKS_ELSEWHERE
constexpr bool places_known = false;
#else
constexpr bool places_known = true;
#endif

// The standard capabilities this program asks for, at their places in terminfo's order
// (term.h: auto_right_margin is Booleans[1], cursor_address Strings[10] and so on), and
// the extended ones it asks for, which are not in that order.
constexpr short extended = -1;

struct StandardName {
    std::string_view name;
    Kind kind;
    short index;
};

constexpr StandardName standard_names[] = {
    {"am", Kind::flag, 1},       {"xenl", Kind::flag, 4},     {"gn", Kind::flag, 6},
    {"hc", Kind::flag, 7},       {"bce", Kind::flag, 28},     {"colors", Kind::number, 13},
    {"csr", Kind::string, 3},    {"el", Kind::string, 6},     {"ed", Kind::string, 7},
    {"hpa", Kind::string, 8},    {"cmdch", Kind::string, 9},  {"cup", Kind::string, 10},
    {"cud1", Kind::string, 11},  {"civis", Kind::string, 13}, {"cnorm", Kind::string, 16},
    {"smcup", Kind::string, 28}, {"smir", Kind::string, 31},  {"ech", Kind::string, 37},
    {"sgr0", Kind::string, 39},  {"rmcup", Kind::string, 40}, {"rmir", Kind::string, 42},
    {"ich1", Kind::string, 52},  {"kcud1", Kind::string, 61}, {"khome", Kind::string, 76},
    {"kcub1", Kind::string, 79}, {"knp", Kind::string, 81},   {"kpp", Kind::string, 82},
    {"kcuf1", Kind::string, 83}, {"kcuu1", Kind::string, 87}, {"dch", Kind::string, 105},
    {"dl", Kind::string, 106},   {"ich", Kind::string, 108},  {"indn", Kind::string, 109},
    {"il", Kind::string, 110},   {"cub", Kind::string, 111},  {"cuf", Kind::string, 112},
    {"rin", Kind::string, 113},  {"vpa", Kind::string, 127},  {"ind", Kind::string, 129},
    {"ri", Kind::string, 130},   {"ka1", Kind::string, 139},  {"ka3", Kind::string, 140},
    {"kb2", Kind::string, 141},  {"kc1", Kind::string, 142},  {"kc3", Kind::string, 143},
    {"kend", Kind::string, 164}, {"setaf", Kind::string, 359},
    {"XM", Kind::string, extended}, {"kLFT5", Kind::string, extended}, {"kRIT5", Kind::string, extended},
};

int unsigned_short_at(const Entry& e, std::size_t at) {
    return static_cast<unsigned char>(e.bytes[at]) | static_cast<unsigned char>(e.bytes[at + 1]) << 8;
}

int short_at(const Entry& e, std::size_t at) {
    const int value = unsigned_short_at(e, at);
    return value >= 0x8000 ? value - 0x10000 : value;
}

int number_at(const Entry& e, std::size_t at) {
    if (e.number_size == 2) return short_at(e, at);
    const std::uint32_t value = static_cast<std::uint32_t>(unsigned_short_at(e, at)) |
                                static_cast<std::uint32_t>(unsigned_short_at(e, at + 2)) << 16;
    return static_cast<std::int32_t>(value);
}

bool even(std::size_t n) { return n % 2 == 0; }

// Lays out `count` items of `size` bytes from `at`; false when they pass the end.
bool lay_out(const Entry& e, Section& section, std::size_t& at, std::size_t count, std::size_t size) {
    section = {at, count};
    at += count * size;
    return at <= e.length;
}

// Whether ncurses warns on the standard error of one of these offsets into a table (one
// below -2, or one at the table's end), which it then takes as absent.
bool ncurses_warns_of_offsets(const Entry& e, std::size_t at, std::size_t count, std::size_t table_size) {
    for (std::size_t i = 0; i < count; ++i) {
        const int offset = short_at(e, at + 2 * i);
        if (offset < cancelled || (offset >= 0 && static_cast<std::size_t>(offset) == table_size)) return true;
    }
    return false;
}

// The string a table offset names: null when absent, cancelled, past the table or
// without its NUL there, as ncurses takes it.
const char* table_string(const Entry& e, int offset, std::size_t table, std::size_t table_size) {
    if (offset < 0 || static_cast<std::size_t>(offset) >= table_size) return nullptr;
    const char* from = e.bytes + table + offset;
    if (std::memchr(from, '\0', table_size - static_cast<std::size_t>(offset)) == nullptr) return nullptr;
    return from;
}

const char* extended_string_value(const Entry& e, std::size_t i) {
    return table_string(e, short_at(e, e.extended_strings.at + 2 * i), e.extended_table, e.extended_table_size);
}

// The extended capabilities' names follow the string values in the table: ncurses finds
// them past the lengths of all the values there, wherever each value lies.
std::size_t end_of_string_values(const Entry& e) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < e.extended_strings.count; ++i)
        if (const char* value = extended_string_value(e, i)) end += std::strlen(value) + 1;
    return end;
}

bool parse_extended(Entry& e, std::size_t at) {
    if (!even(at)) ++at;
    if (at + extended_header_size > e.length) return at >= e.length; // none: a legacy entry
    const int counts[5] = {short_at(e, at), short_at(e, at + 2), short_at(e, at + 4), short_at(e, at + 6),
                           short_at(e, at + 8)};
    for (int count : counts)
        if (count < 0) return false;
    const auto flag_count = static_cast<std::size_t>(counts[0]);
    const auto number_count = static_cast<std::size_t>(counts[1]);
    const auto string_count = static_cast<std::size_t>(counts[2]);
    // One offset for each string value and one for each name; the table holds the names
    // and the values that are there (counts[3] of them).
    const std::size_t names = flag_count + number_count + string_count;
    if (e.number_size == 2 &&
        (names >= legacy_extended_names_limit || string_count + names >= legacy_extended_names_limit ||
         static_cast<std::size_t>(counts[3]) >= legacy_extended_limit ||
         static_cast<std::size_t>(counts[4]) >= legacy_extended_limit))
        return false;
    at += extended_header_size;
    Section unused;
    if (!lay_out(e, e.extended_flags, at, flag_count, 1)) return false;
    if (!even(at)) ++at;
    if (!lay_out(e, e.extended_numbers, at, number_count, e.number_size)) return false;
    if (!lay_out(e, e.extended_strings, at, string_count, 2)) return false;
    const std::size_t name_offsets = at;
    if (!lay_out(e, unused, at, names, 2)) return false;
    e.extended_table = at;
    e.extended_table_size = static_cast<std::size_t>(counts[4]);
    if (at + e.extended_table_size > e.length) return false;
    if (ncurses_warns_of_offsets(e, e.extended_strings.at, string_count + names, e.extended_table_size))
        return false;
    e.extended_names = name_offsets;
    e.extended_names_start = end_of_string_values(e);
    // ncurses reads a name from where the names start to as far as the whole table's size:
    // an entry with a name it would read past the table's end is left to it.
    for (std::size_t i = 0; i < names; ++i) {
        const int offset = short_at(e, name_offsets + 2 * i);
        if (offset < 0 || static_cast<std::size_t>(offset) >= e.extended_table_size) continue;
        if (e.extended_names_start > e.extended_table_size ||
            table_string(e, offset, e.extended_table + e.extended_names_start,
                         e.extended_table_size - e.extended_names_start) == nullptr)
            return false;
    }
    return true;
}

// The name of extended capability i (flags, then numbers, then strings), or null.
const char* extended_name(const Entry& e, std::size_t i) {
    const int offset = short_at(e, e.extended_names + 2 * i);
    if (offset < 0 || e.extended_names_start > e.extended_table_size) return nullptr;
    return table_string(e, offset, e.extended_table + e.extended_names_start,
                        e.extended_table_size - e.extended_names_start);
}

// The position of an extended capability of the kind among its kind's values, or -1.
int extended_index(const Entry& e, Kind kind, std::string_view name) {
    if (e.extended_table == 0) return -1;
    std::size_t first = 0, count = e.extended_flags.count;
    if (kind != Kind::flag) first += count, count = e.extended_numbers.count;
    if (kind == Kind::string) first += count, count = e.extended_strings.count;
    for (std::size_t i = 0; i < count; ++i) {
        const char* candidate = extended_name(e, first + i);
        if (candidate != nullptr && name == candidate) return static_cast<int>(i);
    }
    return -1;
}

bool readable_name(std::string_view term) {
    return !term.empty() && term != "." && term != ".." && term.size() <= longest_name &&
           term.find_first_of(std::string_view("/:\0", 3)) == std::string_view::npos;
}

enum class Lookup { found, not_there, ask_ncurses };

// Reads the whole file, up to largest_entry bytes; false on a failed read.
bool read_whole(int descriptor, Entry& e) {
    e.length = 0;
    while (e.length < largest_entry) {
        const ssize_t count = ::read(descriptor, e.bytes + e.length, largest_entry - e.length);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) break;
        e.length += static_cast<std::size_t>(count);
    }
    return true;
}

// Reads and checks the file for the name in one place.
Lookup read_in(std::string_view place, std::string_view term, Entry& e) {
    if (place.empty()) return Lookup::not_there;
    std::string path(place);
    path += '/';
    path += term.front();
    path += '/';
    path += term;
    int descriptor;
    do descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return errno == ENOENT || errno == ENOTDIR ? Lookup::not_there : Lookup::ask_ncurses;
    descriptor = descriptors::above_standard(descriptor);
    if (descriptor < 0) return Lookup::ask_ncurses;
    const bool read = read_whole(descriptor, e);
    ::close(descriptor);
    // A file as large as ncurses reads may go on past it: ncurses then decides.
    if (!read || e.length == largest_entry || !parse(e)) return Lookup::ask_ncurses;
    return Lookup::found;
}

// Each place of a colon-separated list in turn.
Lookup read_in_list(std::string_view list, std::string_view term, Entry& e) {
    for (;;) {
        const std::size_t colon = list.find(':');
        const std::string_view place = list.substr(0, colon);
        const Lookup lookup = read_in(place.empty() ? std::string_view(system_places[0]) : place, term, e);
        if (lookup != Lookup::not_there || colon == std::string_view::npos) return lookup;
        list.remove_prefix(colon + 1);
    }
}

// ncurses joins TERMINFO, ~/.terminfo and TERMINFO_DIRS into one colon-separated list,
// drops its tabs and new lines, and takes a member "hex:..." or "b64:..." (or "hex" and
// "b64" with the member after them) for an entry written out in the list itself.
bool ncurses_reads_as_places(std::string_view value, bool list) {
    return value.find_first_of(list ? "\t\n" : ":\t\n") == std::string_view::npos &&
           value.find("hex:") == std::string_view::npos && value.find("b64:") == std::string_view::npos &&
           !value.ends_with("hex") && !value.ends_with("b64");
}

// A variable of the environment where the program may trust it. Where it may not (set-ID,
// or started with capabilities) and the variable is set, whether ncurses heeds it depends
// on how ncurses was built: hidden then says so.
const char* trusted_variable(const char* name, bool& hidden) {
    const char* value = ::secure_getenv(name);
    if (value == nullptr && ::getenv(name) != nullptr) hidden = true;
    return value;
}

// ncurses' order: TERMINFO, ~/.terminfo, the members of TERMINFO_DIRS, the system's places.
// Variables hidden from the program, and values that ncurses reads as other places than
// they name, are left to ncurses.
Lookup look_up(std::string_view term, Entry& e) {
    bool hidden = false;
    const char* terminfo = trusted_variable("TERMINFO", hidden);
    const char* home = trusted_variable("HOME", hidden);
    const char* list = trusted_variable("TERMINFO_DIRS", hidden);
    if (hidden) return Lookup::ask_ncurses;
    // An empty HOME too: ncurses then looks in /.terminfo.
    const std::string home_place = home != nullptr ? std::string(home) + "/.terminfo" : "";
    if ((terminfo != nullptr && !ncurses_reads_as_places(terminfo, false)) ||
        !ncurses_reads_as_places(home_place, false) || (list != nullptr && !ncurses_reads_as_places(list, true)))
        return Lookup::ask_ncurses;
    if (terminfo != nullptr && *terminfo != '\0') {
        if (const Lookup lookup = read_in(terminfo, term, e); lookup != Lookup::not_there) return lookup;
    }
    if (!home_place.empty()) {
        if (const Lookup lookup = read_in(home_place, term, e); lookup != Lookup::not_there) return lookup;
    }
    if (list != nullptr && *list != '\0') {
        if (const Lookup lookup = read_in_list(list, term, e); lookup != Lookup::not_there) return lookup;
    }
    for (const char* place : system_places)
        if (const Lookup lookup = read_in(place, term, e); lookup != Lookup::not_there) return lookup;
    return Lookup::not_there;
}

const char* standard_name(Kind kind, std::size_t i) {
    switch (kind) {
    case Kind::flag: return boolnames[i];
    case Kind::number: return numnames[i];
    case Kind::string: return strnames[i];
    }
    return nullptr;
}

std::size_t standard_count(Kind kind) {
    switch (kind) {
    case Kind::flag: return standard_flags;
    case Kind::number: return standard_numbers;
    case Kind::string: return standard_strings;
    }
    return 0;
}

} // namespace

bool parse(Entry& e) {
    if (e.length < header_size) return false;
    const int magic = short_at(e, 0);
    if (magic != magic_short_numbers && magic != magic_long_numbers) return false;
    e.number_size = magic == magic_long_numbers ? 4 : 2;
    const int counts[5] = {short_at(e, 2), short_at(e, 4), short_at(e, 6), short_at(e, 8), short_at(e, 10)};
    for (int count : counts)
        if (count < 0) return false;
    const auto names_size = static_cast<std::size_t>(counts[0]);
    const auto flag_count = static_cast<std::size_t>(counts[1]);
    const auto number_count = static_cast<std::size_t>(counts[2]);
    const auto string_count = static_cast<std::size_t>(counts[3]);
    // ncurses reads no more than longest_name bytes of names, and the rest from there on.
    if (names_size == 0 || names_size > longest_name || flag_count > standard_flags ||
        number_count > standard_numbers || string_count > standard_strings)
        return false;
    // Without string offsets ncurses passes over no string table either.
    if (string_count == 0 && counts[4] != 0) return false;
    std::size_t at = header_size + names_size;
    if (!lay_out(e, e.flags, at, flag_count, 1)) return false;
    if (!even(at)) ++at;
    if (!lay_out(e, e.numbers, at, number_count, e.number_size)) return false;
    if (!lay_out(e, e.strings, at, string_count, 2)) return false;
    e.string_table = at;
    e.string_table_size = static_cast<std::size_t>(counts[4]);
    at += e.string_table_size;
    if (at > e.length || ncurses_warns_of_offsets(e, e.strings.at, string_count, e.string_table_size)) return false;
    e.extended_flags = e.extended_numbers = e.extended_strings = {};
    e.extended_table = e.extended_table_size = e.extended_names = e.extended_names_start = 0;
    return parse_extended(e, at);
}

bool find(std::string_view term, Entry& entry) {
    return places_known && readable_name(term) && look_up(term, entry) == Lookup::found && setupterm_takes_as_is(entry);
}

bool setupterm_takes_as_is(const Entry& entry) {
    if (flag(entry, "gn") || flag(entry, "hc")) return false;
    const char* replacement = ::getenv("CC");
    return replacement == nullptr || std::strlen(replacement) != 1 || string(entry, "cmdch") == nullptr;
}

int standard_index(Kind kind, std::string_view name) {
    for (const StandardName& n : standard_names)
        if (n.name == name && n.kind == kind) return n.index;
    for (std::size_t i = 0; i < standard_count(kind); ++i)
        if (name == standard_name(kind, i)) return static_cast<int>(i);
    return -1;
}

bool flag(const Entry& e, std::string_view name) {
    if (const int i = standard_index(Kind::flag, name); i >= 0)
        return static_cast<std::size_t>(i) < e.flags.count && e.bytes[e.flags.at + i] == 1;
    const int i = extended_index(e, Kind::flag, name);
    return i >= 0 && e.bytes[e.extended_flags.at + i] == 1;
}

int number(const Entry& e, std::string_view name) {
    int value = absent;
    if (const int i = standard_index(Kind::number, name); i >= 0) {
        if (static_cast<std::size_t>(i) < e.numbers.count) value = number_at(e, e.numbers.at + i * e.number_size);
    } else if (const int x = extended_index(e, Kind::number, name); x >= 0) {
        value = number_at(e, e.extended_numbers.at + x * e.number_size);
    }
    return value < 0 ? absent : value; // tigetnum() gives no negative value but -1
}

const char* string(const Entry& e, std::string_view name) {
    if (const int i = standard_index(Kind::string, name); i >= 0) {
        if (static_cast<std::size_t>(i) >= e.strings.count) return nullptr;
        return table_string(e, short_at(e, e.strings.at + 2 * i), e.string_table, e.string_table_size);
    }
    const int x = extended_index(e, Kind::string, name);
    return x >= 0 ? extended_string_value(e, static_cast<std::size_t>(x)) : nullptr;
}

} // namespace platform::posix::terminfo_file
