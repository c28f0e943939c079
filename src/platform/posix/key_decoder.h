// Turns the terminal's key bytes into PC keys: a character, or an extended
// code for a key that has none. It reads no terminal and no clock: the caller
// feeds the bytes, and says when delay_ms() has passed without a new one.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/key_codes.h"

namespace platform::posix::key_decoder {

// A lone ESC is the ESC key when nothing follows within this time. Long enough for
// a link that splits the sequence of an arrow key, short enough to feel at once.
constexpr int escape_delay_ms = 100;
// Once "ESC [" or "ESC O" has arrived, the rest of a sequence may take this long.
constexpr int sequence_delay_ms = 1000;
// Bytes waiting to be decoded; a longer sequence is skipped to its end.
constexpr std::size_t queue_capacity = 64;
// Key sequences that can be learned besides the built-in ones, and the longest of them.
constexpr std::size_t learned_capacity = 32;
constexpr std::size_t longest_learned = 16;

using keys::Key;

// Space left in the queue.
std::size_t room();
// Adds bytes read from the terminal; at most room() of them.
void push(const char* bytes, std::size_t length);
// Takes the next whole key. timed_out: the caller waited delay_ms() with no new byte.
bool take(Key& key, bool timed_out);
// How long to wait for more bytes before an incomplete sequence is decided.
int delay_ms();
bool empty();

// Teaches the decoder the sequence (ESC and what follows) one terminal sends for a key.
// A sequence the built-in table already knows keeps its meaning there; one that is no
// whole escape sequence, too long, or one too many, is not taken: false.
bool learn(std::string_view sequence, unsigned char code);

// Forgets the bytes waiting and every learned sequence.
void reset();

} // namespace platform::posix::key_decoder
