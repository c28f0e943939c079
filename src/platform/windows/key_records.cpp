#include "platform/windows/key_records.h"

#include "platform/cp437.h"

namespace platform::windows::key_records {
namespace {

using namespace keys;

// The cursor keys' virtual keys; their codes with modifiers are the PC's, from keys::cursor_keys.
struct Movement {
    unsigned short virtual_key;
    unsigned char code;
};

constexpr Movement movements[] = {
    {vk_up, code_up},         {vk_down, code_down},   {vk_prior, code_page_up}, {vk_next, code_page_down},
    {vk_home, code_home},     {vk_end, code_end},     {vk_left, code_left},     {vk_right, code_right},
    {vk_clear, code_centre},
};

constexpr unsigned long any_ctrl = left_ctrl_pressed | right_ctrl_pressed;
constexpr unsigned long any_alt = left_alt_pressed | right_alt_pressed;

bool is_modifier_or_lock(unsigned short virtual_key) {
    switch (virtual_key) {
    case vk_shift: case vk_control: case vk_menu: case vk_capital:
    case vk_numlock: case vk_scroll: case vk_lwin: case vk_rwin:
        return true;
    default:
        return virtual_key >= vk_lshift && virtual_key <= vk_rmenu;
    }
}

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

} // namespace

bool pc_key(const KeyRecord& record, Key& key) {
    // A character typed as Alt and keypad digits comes with the Alt key going up.
    const bool alt_code = !record.key_down && record.virtual_key == vk_menu && record.character != 0;
    if (!record.key_down && !alt_code) return false;
    // Some consoles give no character for ESC.
    if (record.virtual_key == vk_escape) {
        key = {false, escape};
        return true;
    }
    const bool ctrl = (record.control_state & any_ctrl) != 0;
    const bool alt = (record.control_state & any_alt) != 0;
    for (const Movement& m : movements) {
        if (m.virtual_key != record.virtual_key) continue;
        const bool shift = (record.control_state & shift_pressed) != 0;
        key = {true, with_modifiers(m.code, {.shift = shift, .control = ctrl, .alt = alt})};
        return true;
    }
    if (record.character != 0) {
        // A character beyond the BMP comes in two halves: the second stands for it, as "?".
        if (is_high_surrogate(record.character)) return false;
        // AltGr is Ctrl and Alt together and types characters; Alt alone makes a key without one.
        if (alt && !ctrl && !alt_code) key = {true, code_unknown};
        else key = {false, static_cast<unsigned char>(cp437::byte_for(record.character))};
        return true;
    }
    if (is_modifier_or_lock(record.virtual_key)) return false;
    key = {true, code_unknown}; // F1, Insert, Ctrl+Space and the like
    return true;
}

} // namespace platform::windows::key_records
