// What the Windows renderer, keyboard and process need of the console beyond the
// shared interface.
#pragma once
#include "platform/windows/win32.h"

namespace platform::terminal {

// The screen buffer the full screen is drawn on while it shows; nullptr otherwise.
HANDLE screen_buffer();

// The console's input; nullptr when there is none.
HANDLE keyboard_input();

// The part of the screen buffer that the console window shows, in buffer cells from 0.
struct ScreenPlace {
    int left = 0;
    int top = 0;
    int columns = 0;
    int rows = 0;

    bool operator==(const ScreenPlace&) const = default;
};

// Where the screen goes in the buffer: the window's part. The program's own buffer is
// first made the window's size again, so that there is nothing the window could scroll to.
ScreenPlace screen_place(HANDLE screen);

// True when text for standard output could not be written (a full disk, a closed output).
bool output_failed();

// Closes the console handles the full screen opened, once it has been handed back.
void close_console();

// Draw on the console's own screen buffer, as when no buffer of the program's own can
// be had (tests).
void refuse_own_screen_buffer();

} // namespace platform::terminal
