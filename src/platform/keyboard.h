// The PC keyboard on the terminal's input.
#pragma once

#include "platform/key_codes.h"

namespace platform::keyboard {

// Waits for a key and returns its character; for a key without one returns 0, and
// the next call returns its extended code at once. Ctrl+C ends the program with 255.
// When the input ends or fails it returns ESC. Before waiting it brings the terminal
// up to date, unless more keys are already waiting.
unsigned char read_key();

// Forgets keys and state (tests).
void reset();

} // namespace platform::keyboard
