// The escape sequences the POSIX backend sends in their ANSI form, by name, and the
// spelling of a parameterised one. What a terminal spells its own way (cup, civis, cnorm,
// smcup, sgr0) comes from its terminfo entry.
#pragma once
#include <cstddef>
#include <string_view>

namespace platform::posix::escapes {

constexpr std::string_view show_cursor = "\x1b[?25h";
constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view clear_screen = "\x1b[2J";              // in the current background
constexpr std::string_view cursor_home = "\x1b[H";
constexpr std::string_view line_feed = "\n";                      // scrolls at the bottom margin
constexpr std::string_view enter_alternate_screen = "\x1b[?1049h"; // save cursor, switch, clear
constexpr std::string_view leave_alternate_screen = "\x1b[?1049l"; // switch back, restore cursor
constexpr std::string_view reset_attributes = "\x1b[m";
constexpr std::string_view clear_screen_after_home = "\x1b[J";    // ED 0: from the cursor to the end
constexpr std::string_view reset_scroll_region = "\x1b[r";
constexpr std::string_view bell = "\a";
constexpr std::string_view carriage_return = "\r";
constexpr std::string_view reverse_index = "\x1bM";               // scrolls at the top margin
constexpr std::string_view control_sequence = "\x1b[";            // CSI: parameters and a final byte follow
// xterm's alternate scroll: on the alternate screen the wheel sends Up and Down.
constexpr std::string_view enable_alternate_scroll = "\x1b[?1007h";
constexpr std::string_view disable_alternate_scroll = "\x1b[?1007l";

// Final bytes of the parameterised control sequences.
constexpr char final_cursor_position = 'H';   // CUP row;column
constexpr char final_cursor_column = 'G';     // CHA column
constexpr char final_cursor_row = 'd';        // VPA row
constexpr char final_cursor_forward = 'C';    // CUF count
constexpr char final_cursor_back = 'D';       // CUB count
constexpr char final_erase_characters = 'X';  // ECH count, in the current background
constexpr char final_erase_line_right = 'K';  // EL, from the cursor to the right margin
constexpr char final_scroll_up = 'S';         // SU count, inside the scroll region
constexpr char final_scroll_down = 'T';       // SD count, inside the scroll region
constexpr char final_scroll_region = 'r';     // DECSTBM top;bottom, homes the cursor
constexpr char final_insert_lines = 'L';      // IL count, inside the scroll region, from the cursor's row
constexpr char final_delete_lines = 'M';      // DL count: the rows below move up, blanks come in at the bottom
constexpr char final_delete_characters = 'P'; // DCH count: the rest of the row moves left
constexpr char final_insert_characters = '@'; // ICH count: the rest of the row moves right
constexpr char final_graphic_rendition = 'm'; // SGR

// SGR parameters: colours as ANSI indexes are added to these bases.
constexpr int sgr_reset = 0;
constexpr int sgr_bold = 1;
constexpr int sgr_normal_intensity = 22;
constexpr int sgr_blink = 5;
constexpr int sgr_no_blink = 25;
constexpr int sgr_foreground = 30;
constexpr int sgr_background = 40;
constexpr int sgr_bright_foreground = 90;

// A control sequence as it is spelt: CSI, parameters separated by ";", a final byte.
struct Sequence {
    static constexpr std::size_t capacity = 32;
    char bytes[capacity];
    unsigned char length = 0;
    bool has_parameter = false;

    std::string_view view() const { return {bytes, length}; }
    void add(std::string_view part);
    // A parameter in decimal, after a ";" unless it is the first.
    void parameter(int value);
};

// CSI, the parameters that are not negative (a second one only after a first), and the final byte.
Sequence spelled(char final_byte, int first = -1, int second = -1);

// Adds spelled()'s bytes to the output buffer.
void append(char final_byte, int first = -1, int second = -1);
// CSI count final, the count left out when it is 1, the default.
void append_count(char final_byte, int count);

} // namespace platform::posix::escapes
