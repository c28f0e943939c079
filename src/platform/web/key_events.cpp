#include "platform/web/key_events.h"

#include "platform/cp437.h"

namespace platform::web::key_events {
namespace {

using namespace keys;

// The cursor keys' names; their codes with modifiers are the PC's, from keys::cursor_keys.
// The keypad's keys without NumLock come with these names too ("Clear" is its 5).
struct Movement {
    std::string_view key;
    unsigned char code;
};

constexpr Movement movements[] = {
    {"ArrowUp", code_up},     {"ArrowDown", code_down}, {"ArrowLeft", code_left},
    {"ArrowRight", code_right}, {"PageUp", code_page_up}, {"PageDown", code_page_down},
    {"Home", code_home},      {"End", code_end},        {"Clear", code_centre},
};

struct Named {
    std::string_view key;
    unsigned char byte;
};

// Named keys that produce a character on the PC.
constexpr Named characters[] = {
    {"Escape", escape}, {"Enter", 0x0D}, {"Backspace", 0x08}, {"Tab", 0x09},
};

// Keys of the PC keyboard that produce no character and that the viewer has no use for.
constexpr std::string_view other_pc_keys[] = {
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Insert", "Delete",
};

constexpr unsigned char control_letter_mask = 0x1F;

constexpr unsigned char space = 0x20;

// Alt with Left and Right goes back and forward in the browser.
constexpr unsigned char alt_left = with_modifiers(code_left, {.alt = true});
constexpr unsigned char alt_right = with_modifiers(code_right, {.alt = true});

// The one code point of a key's UTF-8 text; false when it is not exactly one.
bool single_code_point(std::string_view text, char32_t& point) {
    return !text.empty() && cp437::utf8_character(text, 0, point) == text.size();
}

// Ctrl with a letter or one of [ \ ] gives the control character, as on the PC;
// Ctrl with any other character is a key without one.
Key with_control(char32_t point) {
    if ((point >= 'a' && point <= 'z') || (point >= 'A' && point <= 'Z') || point == '[' || point == '\\' ||
        point == ']')
        return {false, static_cast<unsigned char>(point & control_letter_mask)};
    return {true, code_unknown};
}

} // namespace

bool pc_key(const KeyEvent& event, Key& key) {
    // The system key's combinations belong to the browser and the desktop.
    if (event.meta) return false;
    for (const Movement& m : movements) {
        if (m.key != event.key) continue;
        key = {true, with_modifiers(m.code, {.shift = event.shift, .control = event.ctrl, .alt = event.alt})};
        return true;
    }
    // Ctrl+Break arrives as "Cancel": it breaks off as Ctrl+C does.
    if (event.key == "Cancel") {
        key = {false, control_c};
        return true;
    }
    for (const Named& n : characters) {
        if (n.key != event.key) continue;
        key = event.alt ? Key{true, code_unknown} : Key{false, n.byte};
        return true;
    }
    for (std::string_view other : other_pc_keys) {
        if (other != event.key) continue;
        key = {true, code_unknown};
        return true;
    }
    char32_t point = 0;
    // Modifiers and locks alone, dead keys, and the keys a PC keyboard lacks.
    if (!single_code_point(event.key, point)) return false;
    // AltGr comes as Ctrl and Alt together and types characters; Alt alone makes a key without one.
    if (event.ctrl && event.alt) key = {false, static_cast<unsigned char>(cp437::byte_for(point))};
    else if (event.alt) key = {true, code_unknown};
    else if (event.ctrl) key = with_control(point);
    else key = {false, static_cast<unsigned char>(cp437::byte_for(point))};
    return true;
}

bool taken_from_browser(Key key) {
    if (!key.extended) return key.code == escape || key.code == control_c || key.code == space;
    if (key.code == alt_left || key.code == alt_right || key.code == code_unknown) return false;
    for (const CursorKey& cursor : cursor_keys)
        if (key.code == cursor.plain || key.code == cursor.control || key.code == cursor.alt) return true;
    return false;
}

} // namespace platform::web::key_events
