// Turns the Windows console's key records into PC keys. Pure and free of Windows
// types, so that it builds and is tested everywhere; the values are those of the
// Windows headers, which the keyboard checks at compile time.
#pragma once

#include "platform/key_codes.h"

namespace platform::windows::key_records {

constexpr unsigned short vk_clear = 0x0C; // the keypad's 5 without NumLock
constexpr unsigned short vk_shift = 0x10;
constexpr unsigned short vk_control = 0x11;
constexpr unsigned short vk_menu = 0x12; // Alt
constexpr unsigned short vk_capital = 0x14;
constexpr unsigned short vk_escape = 0x1B;
constexpr unsigned short vk_space = 0x20;
constexpr unsigned short vk_prior = 0x21; // PgUp
constexpr unsigned short vk_next = 0x22;  // PgDn
constexpr unsigned short vk_end = 0x23;
constexpr unsigned short vk_home = 0x24;
constexpr unsigned short vk_left = 0x25;
constexpr unsigned short vk_up = 0x26;
constexpr unsigned short vk_right = 0x27;
constexpr unsigned short vk_down = 0x28;
constexpr unsigned short vk_lwin = 0x5B;
constexpr unsigned short vk_rwin = 0x5C;
constexpr unsigned short vk_f1 = 0x70;
constexpr unsigned short vk_numlock = 0x90;
constexpr unsigned short vk_scroll = 0x91;
constexpr unsigned short vk_lshift = 0xA0; // to 0xA5: left and right Shift, Ctrl, Alt
constexpr unsigned short vk_rmenu = 0xA5;

// dwControlKeyState bits.
constexpr unsigned long right_alt_pressed = 0x0001;
constexpr unsigned long left_alt_pressed = 0x0002;
constexpr unsigned long right_ctrl_pressed = 0x0004;
constexpr unsigned long left_ctrl_pressed = 0x0008;
constexpr unsigned long shift_pressed = 0x0010;

// What a KEY_EVENT_RECORD says, in plain numbers.
struct KeyRecord {
    bool key_down;
    unsigned short virtual_key;
    char16_t character; // UTF-16 code unit, 0 for none
    unsigned long control_state;
};

// The PC key a record stands for; false for a record that is none (a key going up,
// Shift, Ctrl or Alt alone, the first half of a surrogate pair).
bool pc_key(const KeyRecord& record, keys::Key& key);

} // namespace platform::windows::key_records
