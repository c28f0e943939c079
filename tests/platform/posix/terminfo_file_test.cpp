// The compiled entries read without ncurses, held against ncurses itself: every entry
// installed here, every capability of terminfo's order and every extended one, and the
// places looked in, in ncurses' order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "fixtures.h"
#include "platform/posix/terminfo_file.h"

#include <curses.h>
#include <term.h>

namespace terminfo_file = platform::posix::terminfo_file;
using terminfo_file::Kind;
using testing_support::TempDir;

namespace {

terminfo_file::Entry entry; // too large for the stack

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An entry of the system's terminfo, by its letter and name ("v/vt100").
std::string system_entry(const std::string& name) {
    for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        std::string bytes = file_bytes(std::string(directory) + "/" + name);
        if (!bytes.empty()) return bytes;
    }
    return {};
}

bool parse_bytes(const std::string& bytes) {
    if (bytes.size() > terminfo_file::largest_entry) return false;
    bytes.copy(entry.bytes, bytes.size());
    entry.length = bytes.size();
    return terminfo_file::parse(entry);
}

// Every compiled entry in the system's terminfo directories, by path and name.
struct Installed {
    std::string directory, name;
};

std::vector<Installed> installed_entries() {
    std::vector<Installed> found;
    for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        DIR* top = ::opendir(directory);
        if (top == nullptr) continue;
        while (const dirent* letter = ::readdir(top)) {
            if (letter->d_name[0] == '.') continue;
            const std::string letter_path = std::string(directory) + "/" + letter->d_name;
            DIR* inner = ::opendir(letter_path.c_str());
            if (inner == nullptr) continue;
            while (const dirent* file = ::readdir(inner))
                if (file->d_name[0] != '.') found.push_back({directory, file->d_name});
            ::closedir(inner);
        }
        ::closedir(top);
    }
    return found;
}

// Sets or, for nullptr, unsets an environment variable.
void put_environment(const char* name, const char* value) {
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
}

// The variables the reader and ncurses look at, as they were before a test, put back after it.
class KeptEnvironment {
public:
    KeptEnvironment() {
        for (Kept& k : kept_) {
            const char* value = std::getenv(k.name);
            k.set = value != nullptr;
            if (k.set) k.value = value;
        }
    }
    ~KeptEnvironment() {
        for (const Kept& k : kept_) put_environment(k.name, k.set ? k.value.c_str() : nullptr);
    }
    KeptEnvironment(const KeptEnvironment&) = delete;
    KeptEnvironment& operator=(const KeptEnvironment&) = delete;

private:
    struct Kept {
        const char* name;
        bool set = false;
        std::string value;
    };
    Kept kept_[4] = {{"TERMINFO", false, {}}, {"TERMINFO_DIRS", false, {}}, {"HOME", false, {}}, {"CC", false, {}}};
};

// What ncurses and the reader make of one file differs in: "" when in nothing.
std::string differences_from_ncurses() {
    std::string out;
    const auto differs = [&](const char* name, auto ours, auto theirs) {
        if (ours != theirs) out += std::string(" ") + name;
    };
    for (std::size_t i = 0; i < BOOLCOUNT; ++i)
        differs(boolnames[i], terminfo_file::flag(entry, boolnames[i]), tigetflag(boolnames[i]) > 0);
    for (std::size_t i = 0; i < NUMCOUNT; ++i) {
        const int theirs = tigetnum(numnames[i]);
        differs(numnames[i], terminfo_file::number(entry, numnames[i]), theirs < 0 ? -1 : theirs);
    }
    const auto theirs_string = [](const char* name) {
        const char* value = tigetstr(name);
        return std::string(value != nullptr && value != reinterpret_cast<char*>(-1) ? value : "(none)");
    };
    const auto ours_string = [](const char* name) {
        const char* value = terminfo_file::string(entry, name);
        return std::string(value != nullptr ? value : "(none)");
    };
    for (std::size_t i = 0; i < STRCOUNT; ++i) differs(strnames[i], ours_string(strnames[i]), theirs_string(strnames[i]));
    // ncurses' extended names: flags, then numbers, then strings.
    const TERMTYPE& type = cur_term->type;
    const std::size_t extended = type.ext_Booleans + type.ext_Numbers + type.ext_Strings;
    for (std::size_t i = 0; i < extended; ++i) {
        const char* name = type.ext_Names[i];
        if (i < type.ext_Booleans) differs(name, terminfo_file::flag(entry, name), tigetflag(name) > 0);
        else if (i < type.ext_Booleans + type.ext_Numbers) differs(name, terminfo_file::number(entry, name), tigetnum(name));
        else differs(name, ours_string(name), theirs_string(name));
    }
    // And extended names the reader may have where ncurses has none: those this program
    // asks for, and those of the entries made here.
    for (const char* name : {"XM", "kLFT5", "kRIT5", "XA", "XB"}) {
        bool theirs = false;
        for (std::size_t i = type.ext_Booleans + type.ext_Numbers; i < extended; ++i)
            theirs = theirs || (type.ext_Names[i] != nullptr && std::string(type.ext_Names[i]) == name);
        if (!theirs) differs(name, ours_string(name), std::string("(none)"));
    }
    return out;
}

// Where a compiled entry's parts begin: its numbers, and its extended part's counts.
std::size_t u16_at(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<std::size_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}
std::size_t numbers_at(const std::string& b) {
    const std::size_t at = 12 + u16_at(b, 2) + u16_at(b, 4);
    return at + at % 2;
}
std::size_t extended_at(const std::string& b) {
    const std::size_t number_size = u16_at(b, 0) == 01036 ? 4 : 2;
    const std::size_t at = numbers_at(b) + u16_at(b, 6) * number_size + u16_at(b, 8) * 2 + u16_at(b, 10);
    return at + at % 2;
}
void put_u16(std::string& b, std::size_t at, std::size_t value) {
    b[at] = static_cast<char>(value & 0xff);
    b[at + 1] = static_cast<char>(value >> 8 & 0xff);
}

} // namespace

// A name of terminfo's order is found at its place, whether this program asks for it or not.
TEST(TerminfoFile, StandardNamesAtTheirPlaces) {
    for (std::size_t i = 0; i < BOOLCOUNT; ++i) EXPECT_EQ(terminfo_file::standard_index(Kind::flag, boolnames[i]), int(i));
    for (std::size_t i = 0; i < NUMCOUNT; ++i) EXPECT_EQ(terminfo_file::standard_index(Kind::number, numnames[i]), int(i));
    for (std::size_t i = 0; i < STRCOUNT; ++i) EXPECT_EQ(terminfo_file::standard_index(Kind::string, strnames[i]), int(i));
    EXPECT_EQ(terminfo_file::standard_index(Kind::flag, "cup"), -1);
    EXPECT_EQ(terminfo_file::standard_index(Kind::string, "XM"), -1);
}

// Every installed entry reads as ncurses reads it, capability for capability; those that
// setupterm() refuses are left to it.
TEST(TerminfoFile, EveryInstalledEntryAsNcursesReadsIt) {
    const auto entries = installed_entries();
    ASSERT_FALSE(entries.empty());
    const KeptEnvironment kept;
    ::unsetenv("CC");
    use_env(FALSE); // as the program has it: the entry's own lines and columns
    int compared = 0;
    for (const Installed& installed : entries) {
        const std::string path = installed.directory + "/" + installed.name[0] + "/" + installed.name;
        ASSERT_TRUE(parse_bytes(file_bytes(path))) << path;
        // ncurses looks in TERMINFO first: there it finds this very file.
        ::setenv("TERMINFO", installed.directory.c_str(), 1);
        int error = 0;
        const bool taken = setupterm(installed.name.c_str(), -1, &error) == OK;
        EXPECT_EQ(terminfo_file::setupterm_takes_as_is(entry), taken) << path;
        if (taken) {
            EXPECT_EQ(differences_from_ncurses(), "") << path;
            ++compared;
        }
        if (cur_term != nullptr) del_curterm(cur_term);
    }
    EXPECT_GT(compared, 0);
}

// Whatever the bytes, the reader stays within them: each shortened form of a real entry
// and each single changed byte either parses or is refused (the sanitizers watch).
TEST(TerminfoFile, DamagedEntriesStayWithinTheirBytes) {
    const std::string whole = system_entry("x/xterm-256color");
    ASSERT_FALSE(whole.empty());
    for (std::size_t length = 0; length < whole.size(); ++length) {
        if (parse_bytes(whole.substr(0, length))) {
            (void)terminfo_file::string(entry, "cup");
            (void)terminfo_file::string(entry, "XM");
        }
    }
    EXPECT_FALSE(parse_bytes(whole.substr(0, 11)));
    EXPECT_FALSE(parse_bytes("\x1a\x01" + whole.substr(2))) << "a magic number of neither format";
    for (std::size_t at = 0; at < 64; ++at) {
        std::string damaged = whole;
        damaged[at] = static_cast<char>(0xff);
        if (parse_bytes(damaged)) {
            (void)terminfo_file::string(entry, "smcup");
            (void)terminfo_file::flag(entry, "XT");
        }
    }
}

// Entries that ncurses reads otherwise than they seem to say, or refuses, though tic may
// write them: each is left to ncurses or read as setupterm() reads that very file.
TEST(TerminfoFile, OddEntriesAsNcursesReadsThemOrLeftToIt) {
#ifdef BLATTER_NCURSES_LOOKS_ELSEWHERE
    GTEST_SKIP() << "the ncurses linked looks elsewhere: it reads every entry itself";
#endif
    TempDir dir;
    std::string source = "narrow|16-bit numbers,\n\tcols#80, colors#8, XA=first, XB=second-longer,\n"
                         "wide|32-bit numbers,\n\tcols#80, colors#0x1000000, cup=\\E[%i%p1%d;%p2%dH,\n"
                         "bigext|an extended table of 4096 bytes or more,\n\tcols#80,\n";
    for (int i = 0; i < 45; ++i) source += "\tXa" + std::to_string(i) + "=" + std::string(100, 'y') + ",\n";
    const std::string compiled = dir.make_directory("compiled");
    ASSERT_EQ(testing_support::run_program({"tic", "-x", "-o", compiled, dir.write("odd.src", source)}).exit_code, 0);
    const std::string narrow = file_bytes(compiled + "/n/narrow"), wide = file_bytes(compiled + "/w/wide");
    ASSERT_EQ(u16_at(narrow, 0), 0432u);
    ASSERT_EQ(u16_at(wide, 0), 01036u);
    const std::size_t colors = 13;
    std::string negative = narrow, wide_negative = wide, long_names = narrow, out_of_order = narrow;
    std::string no_offsets = narrow, name_past_table = narrow;
    put_u16(negative, numbers_at(negative) + 2 * colors, 0xfffd);
    put_u16(wide_negative, numbers_at(wide_negative) + 4 * colors + 2, 0x8000);
    // The names padded past the 512 bytes ncurses reads, the parts after them where they were.
    const std::size_t names = u16_at(narrow, 2), padded = names + 2 * ((600 - names) / 2);
    long_names.insert(12 + names, padded - names, '\0');
    put_u16(long_names, 2, padded);
    // The two extended values' offsets swapped: each value then lies where the other was.
    const std::size_t values = extended_at(narrow) + 10;
    out_of_order.replace(values, 4, narrow.substr(values + 2, 2) + narrow.substr(values, 2));
    // A string table, though no string offsets: ncurses then passes over no table.
    ASSERT_EQ(u16_at(narrow, 8), 0u);
    put_u16(no_offsets, 10, 2);
    // The last name's offset within the table's size, which ncurses counts from the names' start.
    put_u16(name_past_table, values + 6, u16_at(narrow, extended_at(narrow) + 8) - 1);
    const struct {
        const char* label;
        const std::string& bytes;
    } cases[] = {
        {"a negative number", negative},
        {"a negative 32-bit number", wide_negative},
        {"names longer than ncurses reads", long_names},
        {"extended values out of their names' order", out_of_order},
        {"a 16-bit entry's extended table of 4096 bytes", file_bytes(compiled + "/b/bigext")},
        {"a string table without string offsets", no_offsets},
        {"a name ncurses reads past its table", name_past_table},
    };
    const KeptEnvironment kept;
    ::setenv("TERMINFO", dir.make_directory("place").c_str(), 1);
    ::setenv("TERMINFO_DIRS", dir.path("nowhere").c_str(), 1);
    ::setenv("HOME", dir.path("nowhere").c_str(), 1);
    ::unsetenv("CC");
    use_env(FALSE);
    dir.make_directory("place/o");
    for (const auto& k : cases) {
        ASSERT_FALSE(k.bytes.empty()) << k.label;
        dir.write("place/o/oddterm", k.bytes);
        // Left to ncurses: setupterm() is not asked, as some of these make it read past its table.
        if (!terminfo_file::find("oddterm", entry)) continue;
        int error = 0;
        const bool taken = setupterm(const_cast<char*>("oddterm"), -1, &error) == OK;
        EXPECT_TRUE(taken) << k.label << ": found, though setupterm() refuses it";
        if (taken) {
            EXPECT_EQ(differences_from_ncurses(), "") << k.label;
        }
        if (cur_term != nullptr) del_curterm(cur_term);
    }
    // An offset that ncurses takes as absent, but not before it warns of it on the standard error.
    for (const std::size_t offset : {std::size_t{0xfffd}, u16_at(narrow, extended_at(narrow) + 8)}) {
        std::string warned = narrow;
        put_u16(warned, values, offset);
        dir.write("place/o/oddterm", warned);
        EXPECT_FALSE(terminfo_file::find("oddterm", entry)) << "an offset of " << offset;
    }
}

// ncurses' order of places: TERMINFO, ~/.terminfo, the members of TERMINFO_DIRS, the
// system's places; names it refuses, refused.
TEST(TerminfoFile, PlacesInNcursesOrder) {
#ifdef BLATTER_NCURSES_LOOKS_ELSEWHERE
    GTEST_SKIP() << "the ncurses linked looks elsewhere: it reads every entry itself";
#endif
    TempDir dir;
    const std::string vt100 = system_entry("v/vt100");
    const std::string linux_console = system_entry("l/linux");
    ASSERT_FALSE(vt100.empty());
    ASSERT_FALSE(linux_console.empty());
    // The same name in several places, each with an entry of its own, told apart by ed.
    const auto place = [&](const std::string& name, const std::string& bytes) {
        dir.make_directory(name + "/t");
        dir.write(name + "/t/testterm", bytes);
        return dir.path(name);
    };
    const std::string a = place("a", vt100), b = place("home/.terminfo", linux_console), c = place("c", vt100);
    dir.make_directory("c/v");
    dir.write("c/v/vt100", linux_console);
    dir.write("a/t/t:testterm", vt100);
    const std::string with_tab = place("tab\tbed", vt100);
    const std::string home = dir.path("home");
    const std::string empty_home = dir.make_directory("empty");
    struct Case {
        const char* label;
        const char* term;
        const char* terminfo;
        std::string home;
        const char* terminfo_dirs;
        const char* found; // the entry's first name, or nullptr for none
    };
    const std::string c_then_nothing = c + ":";
    const std::string missing_then_c = dir.path("missing") + "::" + c;
    const std::string a_then_c = a + ":" + c;
    // An entry named vt100 without capabilities, written out in the list as ncurses takes it.
    const char* vt100_written_out = "hex:1a01" "0600" "0000" "0000" "0000" "0000" "767431303000";
    const Case cases[] = {
        {"TERMINFO first", "testterm", a.c_str(), home, nullptr, "vt100"},
        {"then ~/.terminfo", "testterm", nullptr, home, c.c_str(), "linux"},
        {"then TERMINFO_DIRS", "testterm", nullptr, empty_home, missing_then_c.c_str(), "vt100"},
        {"TERMINFO_DIRS before the system's", "vt100", nullptr, empty_home, c.c_str(), "linux"},
        {"then the system's", "linux", nullptr, empty_home, c_then_nothing.c_str(), "linux"},
        {"the system's alone", "vt100", nullptr, empty_home, nullptr, "vt100"},
        {"no entry anywhere", "no-such-terminal", nullptr, home, nullptr, nullptr},
        {"a name with a slash", "v/vt100", nullptr, empty_home, nullptr, nullptr},
        {"a name that is a directory", "..", a.c_str(), empty_home, nullptr, nullptr},
        {"an empty name", "", nullptr, empty_home, nullptr, nullptr},
        {"a name with a colon", "t:testterm", a.c_str(), empty_home, nullptr, nullptr},
        // Left to ncurses: it reads these as other places than they name.
        {"TERMINFO naming two places", "testterm", a_then_c.c_str(), home, nullptr, nullptr},
        {"a tab in TERMINFO, dropped", "testterm", with_tab.c_str(), home, nullptr, nullptr},
        {"an entry written out in TERMINFO_DIRS", "vt100", nullptr, empty_home, vt100_written_out, nullptr},
    };
    const KeptEnvironment kept;
    for (const Case& k : cases) {
        put_environment("TERMINFO", k.terminfo);
        put_environment("HOME", k.home.c_str());
        put_environment("TERMINFO_DIRS", k.terminfo_dirs);
        const bool found = terminfo_file::find(k.term, entry);
        EXPECT_EQ(found, k.found != nullptr) << k.label;
        if (found && k.found != nullptr) {
            EXPECT_EQ(std::string(entry.bytes + 12, std::string(k.found).size()), k.found) << k.label;
        }
    }
}

// What setupterm() would refuse or rewrite is left to it.
TEST(TerminfoFile, LeavesToNcursesWhatSetuptermChanges) {
    const KeptEnvironment kept;
    ASSERT_TRUE(parse_bytes(system_entry("v/vt100")));
    ::setenv("CC", "!", 1);
    EXPECT_TRUE(terminfo_file::setupterm_takes_as_is(entry)) << "vt100 has no command character";
    ::unsetenv("CC");
    TempDir dir;
    const std::string source = dir.write("entries.src",
                                         "generic|a generic terminal,\n\tgn, cols#80,\n"
                                         "hardcopy|a printing terminal,\n\thc, cols#132,\n"
                                         "settable|a terminal with a command character,\n\tcmdch=!, cup=!%p1%d;%p2%dH,\n");
    const std::string compiled = dir.make_directory("terminfo");
    ASSERT_EQ(testing_support::run_program({"tic", "-o", compiled, source}).exit_code, 0);
    for (const char* name : {"generic", "hardcopy"}) {
        ASSERT_TRUE(parse_bytes(file_bytes(compiled + "/" + name[0] + "/" + name))) << name;
        EXPECT_FALSE(terminfo_file::setupterm_takes_as_is(entry)) << name;
    }
    ASSERT_TRUE(parse_bytes(file_bytes(compiled + "/s/settable")));
    EXPECT_TRUE(terminfo_file::setupterm_takes_as_is(entry));
    ::setenv("CC", "%", 1);
    EXPECT_FALSE(terminfo_file::setupterm_takes_as_is(entry)) << "a one-character CC rewrites its strings";
    ::setenv("CC", "gcc", 1);
    EXPECT_TRUE(terminfo_file::setupterm_takes_as_is(entry)) << "only one character counts";
    ::unsetenv("CC");
}
