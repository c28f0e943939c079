// What the terminal can do, as the renderer needs to know it: which of the
// sequences in escapes.h it understands, and the few strings it spells its own way.
// Read from terminfo once; a built-in xterm profile stands in when TERM has no entry.
#pragma once
#include <cstddef>
#include <string_view>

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
