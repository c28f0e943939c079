#include "platform/terminal.h"
#include "platform/windows/system.h"

// The console session: the screen buffer the full screen is drawn on, the input taken
// for keys, and everything needed to hand both back.
namespace platform::windows {
namespace {

constexpr int default_columns = 80;
constexpr int default_rows = 25;
// Keys as records: no line editing, no echo, no Ctrl+C handling by the console (it
// comes as character 3), no quick edit (a mouse selection would freeze the screen).
constexpr DWORD full_screen_input_mode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
// Everything needed to hand the console back. The flags are taken with one atomic
// exchange each: the control handler runs on a thread of its own, and an unhandled
// exception may come at any moment.
struct Session {
    HANDLE input = nullptr;    // the console's input
    bool input_opened = false; // by the program (CONIN$), not standard input
    HANDLE original = nullptr; // the screen buffer that was active at start
    HANDLE screen = nullptr;   // the one drawn on: the program's own, or the original
    DWORD saved_input_mode = 0;
    DWORD saved_output_mode = 0;
    CONSOLE_CURSOR_INFO saved_cursor{};
    // The original buffer's size, window and cursor position, for when it is drawn on.
    CONSOLE_SCREEN_BUFFER_INFO saved_buffer{};
    bool refuse_own_buffer = false;
    volatile LONG input_taken = 0;
    volatile LONG full_screen = 0;
    volatile LONG handles_open = 0;
};

Session session;

HANDLE open_console(const wchar_t* name) {
    const HANDLE handle = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// The original buffer as it was found: size, cursor position, then the window, since
// placing the cursor may move the window.
void put_back_original_buffer() {
    const CONSOLE_SCREEN_BUFFER_INFO& saved = session.saved_buffer;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(session.original, &info) &&
        (info.dwSize.X != saved.dwSize.X || info.dwSize.Y != saved.dwSize.Y))
        resize_buffer(session.original, saved.dwSize);
    ::SetConsoleCursorPosition(session.original, saved.dwCursorPosition);
    ::SetConsoleWindowInfo(session.original, TRUE, &saved.srWindow);
}

void close_handles() {
    if (session.screen != nullptr && session.screen != session.original) ::CloseHandle(session.screen);
    if (session.original != nullptr) ::CloseHandle(session.original);
    if (session.input_opened && session.input != nullptr) ::CloseHandle(session.input);
    session.screen = session.original = session.input = nullptr;
    session.input_opened = false;
}

} // namespace

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

HANDLE screen_buffer() { return session.full_screen ? session.screen : nullptr; }

HANDLE keyboard_input() { return session.input; }

ScreenPlace screen_place(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(screen, &info)) return {0, 0, default_columns, default_rows};
    const COORD window = window_size(info.srWindow);
    if (screen != session.original && (info.dwSize.X != window.X || info.dwSize.Y != window.Y)) {
        fit_buffer(screen, window);
        if (!::GetConsoleScreenBufferInfo(screen, &info)) return {0, 0, default_columns, default_rows};
    }
    const COORD shown = window_size(info.srWindow);
    return {info.srWindow.Left, info.srWindow.Top, shown.X, shown.Y};
}

void close_console() {
    if (session.full_screen || !::InterlockedExchange(&session.handles_open, 0)) return;
    close_handles();
}

void refuse_own_screen_buffer() { session.refuse_own_buffer = true; }

} // namespace platform::windows

namespace platform::terminal {

using namespace windows;

Readiness prepare_full_screen() {
    if (::InterlockedExchange(&session.handles_open, 1) == 0) {
        const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
        session.input_opened = !is_console(input);
        session.input = session.input_opened ? open_console(L"CONIN$") : input;
        // The buffer active now is the one to give back, wherever standard output goes.
        session.original = open_console(L"CONOUT$");
    }
    if (session.input == nullptr || session.original == nullptr) return Readiness::no_terminal;
    return Readiness::ready;
}

// The program's own screen buffer, the size of the window, so that the window never
// scrolls; without one the program draws in the window's part of the buffer it found,
// and the size, window and cursor of that buffer are put back at the end.
void enter_full_screen() {
    if (prepare_full_screen() != Readiness::ready) return;
    if (::GetConsoleMode(session.input, &session.saved_input_mode)) {
        ::InterlockedExchange(&session.input_taken, 1);
        ::SetConsoleMode(session.input, full_screen_input_mode);
    }
    ::GetConsoleMode(session.original, &session.saved_output_mode);
    ::GetConsoleCursorInfo(session.original, &session.saved_cursor);
    ::GetConsoleScreenBufferInfo(session.original, &session.saved_buffer);
    HANDLE screen = session.refuse_own_buffer
                        ? INVALID_HANDLE_VALUE
                        : ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                      nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen != INVALID_HANDLE_VALUE) {
        fit_buffer(screen, window_size(session.saved_buffer.srWindow));
        if (!::SetConsoleActiveScreenBuffer(screen)) {
            ::CloseHandle(screen);
            screen = INVALID_HANDLE_VALUE;
        }
    }
    session.screen = screen == INVALID_HANDLE_VALUE ? session.original : screen;
    ::InterlockedExchange(&session.full_screen, 1);
}

// Safe at any moment, an unhandled exception's included: console calls with what was
// saved, no allocation.
void restore() {
    if (::InterlockedExchange(&session.full_screen, 0)) {
        ::SetConsoleActiveScreenBuffer(session.original);
        if (session.screen == session.original) put_back_original_buffer();
        ::SetConsoleMode(session.original, session.saved_output_mode);
        ::SetConsoleCursorInfo(session.original, &session.saved_cursor);
    }
    if (::InterlockedExchange(&session.input_taken, 0)) ::SetConsoleMode(session.input, session.saved_input_mode);
}

Size size() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE console = session.original != nullptr ? session.original : ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!::GetConsoleScreenBufferInfo(console, &info)) return {default_columns, default_rows};
    const COORD shown = window_size(info.srWindow);
    return {shown.X, shown.Y};
}

} // namespace platform::terminal
