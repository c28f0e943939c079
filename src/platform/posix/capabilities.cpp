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
        // Padding runs from "$<" to the next ">"; a "$<" that is never closed stays as ordinary
        // text. For "ab$<5>c" the index jumps to the ">" and the loop steps past it, giving "abc".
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

// How terminfo entries commonly spell the ANSI forms: filled in, each is the ANSI sequence
// itself, so the entry needs no filling in to tell.
constexpr std::string_view usual_count = "\x1b[%p1%d";
constexpr std::string_view usual_position = "\x1b[%i%p1%d";
constexpr std::string_view usual_address = "\x1b[%i%p1%d;%p2%d";

bool spelled_as(std::string_view format, std::string_view usual, char final_byte) {
    return format.size() == usual.size() + 1 && starts_with(format, usual) && format.back() == final_byte;
}

// Whether the entry's parameterised string, filled in with the sample values, is the ANSI form.
bool entry_is_ansi(const char* name, char final_byte, std::string_view usual, int sample, int first,
                   int second = -1) {
    const std::string_view format = terminfo::string(name);
    if (format.empty()) return false;
    if (spelled_as(format, usual, final_byte)) return true;
    const std::string stored(format);
    const char* filled = terminfo::fill(stored.c_str(), sample, second < 0 ? 0 : sample + 1);
    return filled != nullptr && without_padding(filled) == escapes::spelled(final_byte, first, second).view();
}

bool entry_equals(const char* name, std::string_view expected) {
    return without_padding(terminfo::string(name)) == expected;
}

// Whether the entry's capability has the row's form.
bool holds(const FlagCapability& c) {
    switch (c.form) {
    case Form::flag: return terminfo::flag(c.name);
    case Form::no_parameter: return entry_equals(c.name, escapes::spelled(c.final_byte).view());
    case Form::count: return entry_is_ansi(c.name, c.final_byte, usual_count, 5, 5);
    case Form::position: return entry_is_ansi(c.name, c.final_byte, usual_position, 9, 10);
    case Form::address: return entry_is_ansi(c.name, c.final_byte, usual_address, 9, 10, 11);
    case Form::exactly: return entry_equals(c.name, c.bytes);
    }
    return false;
}

// Alternate scroll lets the wheel move the text without mouse reporting, so that selecting
// with the mouse keeps working. No terminfo capability names it, so it is sent only where
// the entry is one of xterm's kin: one with XM, the extended capability with which ncurses
// describes xterm's newer (SGR, 1006) mouse mode. ncurses gives XM to xterm's own entries
// and to those of the terminals that follow xterm's newer modes (konsole, alacritty, mlterm
// and the like), not to screen, tmux, the Linux console, rxvt or the VTs.
bool suggests_alternate_scroll() { return !terminfo::string("XM").empty(); }

// The colour count decides first: below 8, or with no setaf string, there are no colours, and 16
// or more needs no look at the name. Only from 8 to 15 does the name's prefix decide, so an
// 8-colour "xterm-color" still gets sixteen.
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
    // A string too long for Text is dropped whole, since a cut-off escape sequence would leave the
    // terminal waiting for its end. An empty Text stands for a missing string.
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
    // The limit applies to the text without its padding. On failure the old content stays, so
    // callers that want an empty Text must clear it themselves.
    if (bytes.size() > Text::capacity) return false;
    text = Text{};
    for (char c : bytes) text.bytes[text.length++] = c;
    return true;
}

Profile built_in_xterm() {
    Profile p;
    for (const FlagCapability& c : flag_capabilities) p.*c.member = true;
    p.wrap_pending_at_margin = true;
    p.line_feed_moves_down = true;
    p.colours = Colours::sixteen;
    keep(p.enter_full_screen, escapes::enter_alternate_screen);
    keep(p.leave_full_screen, escapes::leave_alternate_screen);
    keep(p.hide_cursor, escapes::hide_cursor);
    keep(p.show_cursor, escapes::show_cursor);
    keep(p.reset_attributes, escapes::reset_attributes);
    return p;
}

Profile from_terminfo() {
    if (!terminfo::load()) return built_in_xterm();
    Profile p;
    for (const FlagCapability& c : flag_capabilities) p.*c.member = true;
    for (const FlagCapability& c : flag_capabilities) p.*c.member = p.*c.member && holds(c);
    for (const TextCapability& c : text_capabilities) keep_entry(p.*c.member, c.name);
    p.wrap_pending_at_margin = terminfo::flag("am") && terminfo::flag("xenl");
    p.wraps_at_once = terminfo::flag("am") && !terminfo::flag("xenl");
    p.colours = colours_of_entry();
    if (!p.cursor_address) keep_entry(p.cursor_address_format, "cup");
    p.insert_delete_lines_spare_last_row = p.insert_delete_lines && starts_with(terminfo::name(), linux_console_family);
    p.line_feed_moves_down = entry_equals("cud1", escapes::line_feed) || entry_equals("ind", escapes::line_feed);
    p.alternate_scroll = suggests_alternate_scroll();
    if (p.enter_insert_mode.empty() || p.exit_insert_mode.empty()) p.enter_insert_mode = p.exit_insert_mode = Text{};
    if (p.insert_character.empty()) keep_filled_entry(p.insert_character, "ich", 1);
    // The plain SGR reset does where the entry's reset holds it (xterm's adds a charset reset).
    if (p.reset_attributes.empty() || p.reset_attributes.view().find(escapes::reset_attributes) != std::string_view::npos)
        keep(p.reset_attributes, escapes::reset_attributes);
    return p;
}

const Profile& current() {
    // A profile set by use() before this point keeps terminfo from being read here.
    if (!chosen) use(from_terminfo());
    return profile;
}

void use(const Profile& chosen_profile) {
    profile = chosen_profile;
    chosen = true;
}

} // namespace platform::posix::capabilities
