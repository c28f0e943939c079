// What the Windows renderer and keyboard need of the console beyond the shared interface.
#pragma once
#include "platform/windows/win32.h"

namespace platform::terminal {

// The program's own screen buffer while the full screen shows; nullptr otherwise.
HANDLE screen_buffer();

// The console's input; nullptr when there is none.
HANDLE keyboard_input();

} // namespace platform::terminal
