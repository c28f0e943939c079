#include "platform/posix/capabilities.h"

#include <string>

#include "platform/posix/escapes.h"
#include "platform/posix/terminfo.h"

namespace platform::posix::capabilities {
namespace {

// The Linux console's entries: linux, linux-16color, linux-c and the like.
constexpr std::string_view linux_console_family = "linux";

// Terminals that take SGR 90-97 although their entries often claim only 8 colours.
constexpr std::string_view sixteen_colour_families[] = {
    "xterm", "screen", "tmux", "rxvt", "st", "mlterm", "putty", "gnome", "konsole", "vte", "alacritty", "kitty",
};

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A terminfo string with its padding ("$<5>", "$<2*/>") removed.
std::string without_padding(std::string_view value) {
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '$' && i + 1 < value.size() && value[i + 1] == '<') {
            const auto end = value.find('>', i);
            if (end != std::string_view::npos) {
                i = end;
                continue;
            }
        }
        result += value[i];
    }
    return result;
}

// Whether the entry's parameterised string, filled in with the sample values, is the ANSI form.
bool entry_is_ansi(const char* name, char final_byte, int sample, int first, int second = -1) {
    const std::string_view format = terminfo::string(name);
    if (format.empty()) return false;
    const std::string stored(format);
    const char* filled = terminfo::fill(stored.c_str(), sample, second < 0 ? 0 : sample + 1);
    return filled != nullptr && without_padding(filled) == escapes::spelled(final_byte, first, second).view();
}

// A count parameter: 5 fills in as 5.
bool count_is_ansi(const char* name, char final_byte) { return entry_is_ansi(name, final_byte, 5, 5); }
// A position parameter: terminfo counts from 0, the sequence from 1.
bool position_is_ansi(const char* name, char final_byte) { return entry_is_ansi(name, final_byte, 9, 10); }

bool entry_equals(const char* name, std::string_view expected) {
    return without_padding(terminfo::string(name)) == expected;
}

Colours colours_of_entry() {
    if (terminfo::number("colors") < 8 || terminfo::string("setaf").empty()) return Colours::none;
    const std::string_view term = terminfo::name();
    if (terminfo::number("colors") >= 16) return Colours::sixteen;
    for (std::string_view family : sixteen_colour_families)
        if (starts_with(term, family)) return Colours::sixteen;
    // The Linux console and the rest: bold brightens the foreground on every one of them.
    return Colours::bold_bright;
}

void keep_entry(Text& text, const char* name) {
    if (!keep(text, terminfo::string(name))) text = Text{};
}

// A parameterised string filled in; left empty when the entry lacks it or it does not fill.
void keep_filled_entry(Text& text, const char* name, int parameter) {
    const std::string_view format = terminfo::string(name);
    if (format.empty()) return;
    const std::string stored(format);
    const char* filled = terminfo::fill(stored.c_str(), parameter);
    if (filled == nullptr || !keep(text, filled)) text = Text{};
}

Profile profile;
bool chosen = false;

} // namespace

bool keep(Text& text, std::string_view value) {
    const std::string bytes = without_padding(value);
    if (bytes.size() > Text::capacity) return false;
    text = Text{};
    for (char c : bytes) text.bytes[text.length++] = c;
    return true;
}

Profile built_in_xterm() {
    Profile p;
    p.back_colour_erase = true;
    p.wrap_pending_at_margin = true;
    p.colours = Colours::sixteen;
    p.cursor_address = p.column_address = p.row_address = p.cursor_forward = p.cursor_back = true;
    p.erase_characters = p.erase_line = p.erase_display = true;
    p.scroll_region = p.scroll_lines = p.insert_delete_lines = p.index_lines = p.line_feed_moves_down = true;
    p.insert_delete_characters = true;
    keep(p.enter_full_screen, escapes::enter_alternate_screen);
    keep(p.leave_full_screen, escapes::leave_alternate_screen);
    keep(p.hide_cursor, escapes::hide_cursor);
    keep(p.show_cursor, escapes::show_cursor);
    keep(p.reset_attributes, escapes::reset_attributes);
    return p;
}

Profile from_terminfo() {
    if (!terminfo::load()) return built_in_xterm();
    namespace e = escapes;
    Profile p;
    p.back_colour_erase = terminfo::flag("bce");
    p.wrap_pending_at_margin = terminfo::flag("am") && terminfo::flag("xenl");
    p.wraps_at_once = terminfo::flag("am") && !terminfo::flag("xenl");
    p.colours = colours_of_entry();
    p.cursor_address = entry_is_ansi("cup", e::final_cursor_position, 9, 10, 11);
    if (!p.cursor_address) keep_entry(p.cursor_address_format, "cup");
    p.column_address = position_is_ansi("hpa", e::final_cursor_column);
    p.row_address = position_is_ansi("vpa", e::final_cursor_row);
    p.cursor_forward = count_is_ansi("cuf", e::final_cursor_forward);
    p.cursor_back = count_is_ansi("cub", e::final_cursor_back);
    p.erase_characters = count_is_ansi("ech", e::final_erase_characters);
    p.erase_line = entry_equals("el", e::spelled(e::final_erase_line_right).view());
    p.erase_display = entry_equals("ed", e::clear_screen_after_home);
    p.scroll_region = entry_is_ansi("csr", e::final_scroll_region, 9, 10, 11);
    p.scroll_lines = count_is_ansi("indn", e::final_scroll_up) && count_is_ansi("rin", e::final_scroll_down);
    p.insert_delete_lines = count_is_ansi("il", e::final_insert_lines) && count_is_ansi("dl", e::final_delete_lines);
    p.insert_delete_lines_spare_last_row = p.insert_delete_lines && starts_with(terminfo::name(), linux_console_family);
    p.index_lines = entry_equals("ind", e::line_feed) && entry_equals("ri", e::reverse_index);
    p.line_feed_moves_down = entry_equals("cud1", e::line_feed) || entry_equals("ind", e::line_feed);
    p.insert_delete_characters =
        count_is_ansi("ich", e::final_insert_characters) && count_is_ansi("dch", e::final_delete_characters);
    keep_entry(p.enter_full_screen, "smcup");
    keep_entry(p.leave_full_screen, "rmcup");
    keep_entry(p.hide_cursor, "civis");
    keep_entry(p.show_cursor, "cnorm");
    keep_entry(p.reset_attributes, "sgr0");
    keep_entry(p.enter_insert_mode, "smir");
    keep_entry(p.exit_insert_mode, "rmir");
    if (p.enter_insert_mode.empty() || p.exit_insert_mode.empty()) p.enter_insert_mode = p.exit_insert_mode = Text{};
    keep_entry(p.insert_character, "ich1");
    if (p.insert_character.empty()) keep_filled_entry(p.insert_character, "ich", 1);
    // The plain SGR reset does where the entry's reset holds it (xterm's adds a charset reset).
    if (p.reset_attributes.empty() || p.reset_attributes.view().find(escapes::reset_attributes) != std::string_view::npos)
        keep(p.reset_attributes, escapes::reset_attributes);
    return p;
}

const Profile& current() {
    if (!chosen) use(from_terminfo());
    return profile;
}

void use(const Profile& chosen_profile) {
    profile = chosen_profile;
    chosen = true;
}

} // namespace platform::posix::capabilities
