// The PC keyboard's protocol, as every backend delivers it: a key with a character
// is that byte; a key without one is 0 followed by its extended code.
#pragma once

namespace platform::keys {

constexpr unsigned char escape = 0x1B;
constexpr unsigned char control_c = 0x03;
// Read first, before an extended code.
constexpr unsigned char extended_prefix = 0x00;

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
// The other cursor keys with Ctrl: the PC gives each a code of its own, which moves nothing.
constexpr unsigned char code_control_end = 0x75;
constexpr unsigned char code_control_page_down = 0x76;
constexpr unsigned char code_control_home = 0x77;
constexpr unsigned char code_control_page_up = 0x84;
constexpr unsigned char code_control_up = 0x8D;
constexpr unsigned char code_control_down = 0x91;
// A key the program has no use for (an unknown sequence, Ctrl+Space): never ESC, never a move.
constexpr unsigned char code_unknown = 0xFF;

} // namespace platform::keys
