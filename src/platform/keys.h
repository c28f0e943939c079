// Turns the terminal's key bytes into PC keys: a character, or an extended
// code for a key that has none. Pure: the caller feeds bytes and the time waited.
#pragma once
#include <cstddef>

namespace platform::keys {

// A lone ESC is the ESC key when nothing follows within this time. Long enough for
// a link that splits the sequence of an arrow key, short enough to feel at once.
constexpr int escape_delay_ms = 100;
// Once "ESC [" or "ESC O" has arrived, the rest of a sequence may take this long.
constexpr int sequence_delay_ms = 1000;
// Bytes waiting to be decoded; a longer sequence is skipped to its end.
constexpr std::size_t queue_capacity = 64;

constexpr unsigned char code_home = 0x47;
constexpr unsigned char code_up = 0x48;
constexpr unsigned char code_page_up = 0x49;
constexpr unsigned char code_left = 0x4B;
constexpr unsigned char code_right = 0x4D;
constexpr unsigned char code_end = 0x4F;
constexpr unsigned char code_down = 0x50;
constexpr unsigned char code_page_down = 0x51;
constexpr unsigned char code_control_left = 0x73;
constexpr unsigned char code_control_right = 0x74;
// Any key sequence the table does not know, so that it can never be taken for ESC.
constexpr unsigned char code_unknown = 0xFF;

struct Key {
    bool extended; // no character: code is the PC extended key code
    unsigned char code;
};

// Space left in the queue.
std::size_t room();
// Adds bytes read from the terminal; at most room() of them.
void push(const char* bytes, std::size_t length);
// Takes the next whole key. timed_out: the caller waited delay_ms() with no new byte.
bool take(Key& key, bool timed_out);
// How long to wait for more bytes before an incomplete sequence is decided.
int delay_ms();
bool empty();
void reset();

} // namespace platform::keys
