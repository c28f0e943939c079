// What the terminal can do, as the renderer needs to know it: which of the
// sequences in escapes.h it understands, and the few strings it spells its own way.
// Read from terminfo once, by the tables below; a built-in xterm profile stands in
// when TERM has no entry.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/posix/escapes.h"

namespace platform::posix::capabilities {

enum class Colours {
    none,         // no colour at all: only the reset of attributes
    bold_bright,  // 8 colours; a bright foreground is shown as bold (the Linux console)
    sixteen,      // 8 colours and SGR 90-97 for bright foregrounds (xterm and its kin)
};

// A terminfo string kept with the profile; padding ("$<5>") removed.
struct Text {
    static constexpr std::size_t capacity = 48;
    char bytes[capacity] = {};
    unsigned char length = 0;

    std::string_view view() const { return {bytes, length}; }
    bool empty() const { return length == 0; }
};

struct Profile {
    // Erases (EL, ECH, ED, and the lines scrolling brings in) fill in the current background.
    bool back_colour_erase = false;
    // Writing the last column leaves the cursor there, wrap pending (xenl): a CR then
    // returns it to column 1 of the same row.
    bool wrap_pending_at_margin = false;
    // Writing the last column wraps at once (am without xenl): the bottom right cell
    // cannot be written without scrolling the screen.
    bool wraps_at_once = false;
    Colours colours = Colours::none;

    // The ANSI forms the terminal has, each exactly as escapes.h spells it.
    bool cursor_address = false;  // CUP; without it the renderer uses cursor_address_format
    bool column_address = false;  // CHA
    bool row_address = false;     // VPA
    bool cursor_forward = false;  // CUF
    bool cursor_back = false;     // CUB
    bool erase_characters = false;// ECH
    bool erase_line = false;      // EL
    bool erase_display = false;   // ED 0 after a home: the whole screen
    bool scroll_region = false;   // DECSTBM
    bool scroll_lines = false;    // SU and SD inside the scroll region
    bool insert_delete_lines = false; // IL and DL inside the scroll region
    // IL and DL move at most the rows from the cursor to the region's bottom less one, so
    // one old row survives an edit that is to remove them all (the Linux console:
    // con_scroll() in drivers/tty/vt/vt.c). Not in terminfo: known by the entry's name.
    bool insert_delete_lines_spare_last_row = false;
    bool index_lines = false;     // LF scrolls up at the bottom margin, RI down at the top
    bool line_feed_moves_down = false; // LF (in raw mode) moves down one row, same column
    bool insert_delete_characters = false; // ICH and DCH
    // xterm's alternate scroll mode (1007), turned on while the screen is shown. Not in
    // terminfo: suggested by the entry (see from_terminfo()).
    bool alternate_scroll = false;

    // Strings that differ between terminals.
    Text cursor_address_format;   // cup as terminfo gives it, where it is not the ANSI form
    Text enter_full_screen;       // smcup: the alternate screen
    Text leave_full_screen;       // rmcup
    Text hide_cursor;             // civis
    Text show_cursor;             // cnorm
    Text reset_attributes;        // sgr0
    // What writes the bottom right cell on a terminal that wraps at once, as curses does:
    // the cell written in the column before, then the one before it inserted there.
    Text enter_insert_mode;       // smir
    Text exit_insert_mode;        // rmir
    Text insert_character;        // ich1, or ich filled in with 1
};

// How a terminfo capability must read for the profile to count on what it names.
enum class Form {
    flag,         // a boolean capability the entry has
    no_parameter, // CSI final
    count,        // CSI count final
    position,     // CSI position final: terminfo counts from 0, the sequence from 1
    address,      // CSI row;column final, each counted from 1
    exactly,      // the given bytes
};

// A capability and the flag of the profile it vouches for. A flag that several rows
// name is set only when all of them hold.
struct FlagCapability {
    const char* name;
    Form form;
    char final_byte;          // of the CSI forms
    std::string_view bytes;   // of Form::exactly
    bool Profile::*member;
};

inline constexpr FlagCapability flag_capabilities[] = {
    {"bce", Form::flag, 0, {}, &Profile::back_colour_erase},
    {"cup", Form::address, escapes::final_cursor_position, {}, &Profile::cursor_address},
    {"hpa", Form::position, escapes::final_cursor_column, {}, &Profile::column_address},
    {"vpa", Form::position, escapes::final_cursor_row, {}, &Profile::row_address},
    {"cuf", Form::count, escapes::final_cursor_forward, {}, &Profile::cursor_forward},
    {"cub", Form::count, escapes::final_cursor_back, {}, &Profile::cursor_back},
    {"ech", Form::count, escapes::final_erase_characters, {}, &Profile::erase_characters},
    {"el", Form::no_parameter, escapes::final_erase_line_right, {}, &Profile::erase_line},
    {"ed", Form::exactly, 0, escapes::clear_screen_after_home, &Profile::erase_display},
    {"csr", Form::address, escapes::final_scroll_region, {}, &Profile::scroll_region},
    {"indn", Form::count, escapes::final_scroll_up, {}, &Profile::scroll_lines},
    {"rin", Form::count, escapes::final_scroll_down, {}, &Profile::scroll_lines},
    {"il", Form::count, escapes::final_insert_lines, {}, &Profile::insert_delete_lines},
    {"dl", Form::count, escapes::final_delete_lines, {}, &Profile::insert_delete_lines},
    {"ind", Form::exactly, 0, escapes::line_feed, &Profile::index_lines},
    {"ri", Form::exactly, 0, escapes::reverse_index, &Profile::index_lines},
    {"ich", Form::count, escapes::final_insert_characters, {}, &Profile::insert_delete_characters},
    {"dch", Form::count, escapes::final_delete_characters, {}, &Profile::insert_delete_characters},
};

// The strings kept as the entry spells them, without padding.
struct TextCapability {
    const char* name;
    Text Profile::*member;
};

inline constexpr TextCapability text_capabilities[] = {
    {"smcup", &Profile::enter_full_screen}, {"rmcup", &Profile::leave_full_screen},
    {"civis", &Profile::hide_cursor},       {"cnorm", &Profile::show_cursor},
    {"sgr0", &Profile::reset_attributes},   {"smir", &Profile::enter_insert_mode},
    {"rmir", &Profile::exit_insert_mode},   {"ich1", &Profile::insert_character},
};

// The profile of an xterm, used when TERM has no terminfo entry.
Profile built_in_xterm();

// The profile the terminfo entry describes; loads the entry. Without one: built_in_xterm().
Profile from_terminfo();

// The profile the renderer draws with: from_terminfo() unless use() set another.
const Profile& current();
// Draws with the given profile from now on (tests).
void use(const Profile& profile);

// Keeps a terminfo string in the profile, without its padding; false when it does not fit.
bool keep(Text& text, std::string_view value);

} // namespace platform::posix::capabilities
