// The PC keyboard on the terminal's or console's input: one key at a time, whole.
#pragma once

#include "platform/key_codes.h"

namespace platform::keyboard {

using keys::Key;

// Waits for the next key and returns it. Ctrl+C ends the program with 255 (as Ctrl+Break
// does); once the input has ended or failed, every call returns ESC. Before it waits it
// brings the screen up to date, unless a key is already waiting: that key changes it again.
Key read_key();

// True when a whole key has arrived that read_key() has not returned yet: the screen about
// to be drawn would be drawn again before anyone sees it. The start of a key whose rest is
// still on its way does not count: the screen is drawn while it comes.
bool key_waiting();

// Brings the screen up to date now, as read_key() does before it waits: for a caller that
// must show a frame while keys are still waiting.
void show_screen();

// Forgets keys and state (tests).
void reset();

// What each backend (posix/, windows/, web/) provides; read_key() does the rest.
namespace backend {

enum class Next {
    key,     // a whole key has come
    nothing, // what came is no whole key yet, or the screen must be repainted (a resize)
    ended,   // the input has ended or failed
};

// The next decoded key. Waits at most once, and only when key_waiting() is false: a caller
// that gets `nothing` brings the screen up to date and asks again.
Next next_key(Key& key);

// True when input has arrived from which next_key() will make a whole key without waiting.
// The start of a key that its delay or its rest decides does not count, nor does input that
// makes no key (a key going up, a resize): the viewer would then draw nothing. May take
// input that is there, but never waits. An end of the input seen here, next_key() reports.
bool key_waiting();

// Forgets the keys and the state (tests).
void reset();

} // namespace backend
} // namespace platform::keyboard
