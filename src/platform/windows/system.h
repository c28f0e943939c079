// What the Windows backend's modules need of the console and of each other beyond the
// shared interfaces.
#pragma once
#include "platform/windows/win32.h"

namespace platform::windows {

// True when the handle is a console's, not a file's or a pipe's.
bool is_console(HANDLE handle);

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

// Closes the console handles the full screen opened, once it has been handed back.
void close_console();

// Draw on the console's own screen buffer, as when no buffer of the program's own can
// be had (tests).
void refuse_own_screen_buffer();

// Fitting screen buffers to windows (screen_buffers.cpp).

// The size of a window, in cells.
COORD window_size(const SMALL_RECT& window);

// Gives a buffer the size given: its window shrinks first where it is larger, since a
// buffer is never smaller than its window. False when the buffer cannot be told.
bool resize_buffer(HANDLE screen, COORD size);

// Makes the program's own buffer exactly the size given, its window the whole of it.
void fit_buffer(HANDLE screen, COORD size);

} // namespace platform::windows
