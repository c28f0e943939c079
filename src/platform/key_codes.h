// The PC keyboard's keys, as every backend delivers them: a key with a character is
// that byte; a key without one has the PC's extended key code.
#pragma once

namespace platform::keys {

constexpr unsigned char escape = 0x1B;
constexpr unsigned char control_c = 0x03;

constexpr unsigned char code_home = 0x47;
constexpr unsigned char code_up = 0x48;
constexpr unsigned char code_page_up = 0x49;
constexpr unsigned char code_left = 0x4B;
constexpr unsigned char code_centre = 0x4C; // the keypad's 5 without NumLock
constexpr unsigned char code_right = 0x4D;
constexpr unsigned char code_end = 0x4F;
constexpr unsigned char code_down = 0x50;
constexpr unsigned char code_page_down = 0x51;
constexpr unsigned char code_control_left = 0x73;
constexpr unsigned char code_control_right = 0x74;
// A key the program has no use for (an unknown sequence, Ctrl+Space): never ESC, never a move.
constexpr unsigned char code_unknown = 0xFF;

struct Key {
    bool extended; // no character: code is the PC extended key code
    unsigned char code;

    bool operator==(const Key&) const = default;
};

// The modifiers held with a key.
struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// The cursor keys and the PC's codes for them with Shift, Ctrl or Alt (those of the
// enhanced keyboard's grey keys). Only Ctrl+Left and Ctrl+Right move the view; the
// others are keys of their own that move nothing.
struct CursorKey {
    unsigned char plain;
    unsigned char shift;
    unsigned char control;
    unsigned char alt;
};

constexpr CursorKey cursor_keys[] = {
    {code_home, code_home, 0x77, 0x97},
    {code_up, code_up, 0x8D, 0x98},
    {code_page_up, code_page_up, 0x84, 0x99},
    {code_left, code_left, code_control_left, 0x9B},
    {code_centre, code_centre, 0x8F, code_unknown}, // Alt and the keypad type a character code
    {code_right, code_right, code_control_right, 0x9D},
    {code_end, code_end, 0x75, 0x9F},
    {code_down, code_down, 0x91, 0xA0},
    {code_page_down, code_page_down, 0x76, 0xA1},
};

// The PC code of a cursor key pressed with the modifiers. Shift alone changes nothing; Ctrl
// and Alt together give no code. A code that is no plain cursor key is returned as it is.
constexpr unsigned char with_modifiers(unsigned char plain, Modifiers held) {
    for (const CursorKey& key : cursor_keys) {
        if (key.plain != plain) continue;
        if (held.control && held.alt) return code_unknown;
        return held.control ? key.control : held.alt ? key.alt : held.shift ? key.shift : key.plain;
    }
    return plain;
}

} // namespace platform::keys
