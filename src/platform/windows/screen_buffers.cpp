/*
 * Resizes console buffers in the order the console accepts: the window shrinks to what both sizes
 * allow, the buffer changes, and fit_buffer then widens the window to the whole buffer.
 */
#include "platform/windows/system.h"

namespace platform::windows {
namespace {

SHORT at_most(SHORT value, SHORT limit) { return value < limit ? value : limit; }

} // namespace

COORD window_size(const SMALL_RECT& window) {
    return {static_cast<SHORT>(window.Right - window.Left + 1), static_cast<SHORT>(window.Bottom - window.Top + 1)};
}

bool resize_buffer(HANDLE screen, COORD size) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(screen, &info)) return false;
    const COORD now = window_size(info.srWindow);
    // Edges are inclusive: a 120 by 30 window and a size of 80 by 50 give 80 by 30, so right is 79
    // and bottom 29.
    const SMALL_RECT smaller{0, 0, static_cast<SHORT>(at_most(now.X, size.X) - 1), static_cast<SHORT>(at_most(now.Y, size.Y) - 1)};
    ::SetConsoleWindowInfo(screen, TRUE, &smaller);
    ::SetConsoleScreenBufferSize(screen, size);
    return true;
}

void fit_buffer(HANDLE screen, COORD size) {
    if (!resize_buffer(screen, size)) return;
    const SMALL_RECT whole{0, 0, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(size.Y - 1)};
    ::SetConsoleWindowInfo(screen, TRUE, &whole);
}

} // namespace platform::windows
