#include "platform/terminal.h"
#include "platform/windows/console_handles.h"

#include <csignal>
#include <string_view>

#include "platform/console.h"
#include "platform/escapes.h"
#include "platform/key_codes.h"

namespace platform::terminal {
namespace {

constexpr int default_columns = 80;
constexpr int default_rows = 25;
// Keys as records: no line editing, no echo, no Ctrl+C handling by the console (it
// comes as character 3), no quick edit (a mouse selection would freeze the screen).
constexpr DWORD full_screen_input_mode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
// Normal-console text goes out in pieces of at most this many bytes.
constexpr std::size_t piece_capacity = 1024;

// Room on the stack for handing the console back after a stack overflow.
constexpr ULONG stack_kept_for_crash = 32 * 1024;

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
    volatile LONG output_failed = 0;
};

Session session;
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

HANDLE open_console(const wchar_t* name) {
    const HANDLE handle = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// Ctrl+Break, and Ctrl+C while the console still handles it; closing the window too.
BOOL WINAPI on_control(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        break_off();
    default:
        return FALSE;
    }
}

// An access violation or any other unhandled exception: the console first, then the
// exception takes its course, through the filter that was there before.
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
    restore();
    return previous_filter != nullptr ? previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// abort(), and std::terminate through it: the console first, then the default action.
void on_abort(int) {
    restore();
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

SHORT at_most(SHORT value, SHORT limit) { return value < limit ? value : limit; }

COORD window_size(const SMALL_RECT& window) {
    return {static_cast<SHORT>(window.Right - window.Left + 1), static_cast<SHORT>(window.Bottom - window.Top + 1)};
}

// Gives a buffer the size given: its window shrinks first where it is larger, since a
// buffer is never smaller than its window. False when the buffer cannot be told.
bool resize_buffer(HANDLE screen, COORD size) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(screen, &info)) return false;
    const COORD now = window_size(info.srWindow);
    const SMALL_RECT smaller{0, 0, static_cast<SHORT>(at_most(now.X, size.X) - 1), static_cast<SHORT>(at_most(now.Y, size.Y) - 1)};
    ::SetConsoleWindowInfo(screen, TRUE, &smaller);
    ::SetConsoleScreenBufferSize(screen, size);
    return true;
}

// Makes the program's own buffer exactly the size given, its window the whole of it.
void fit_buffer(HANDLE screen, COORD size) {
    if (!resize_buffer(screen, size)) return;
    const SMALL_RECT whole{0, 0, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(size.Y - 1)};
    ::SetConsoleWindowInfo(screen, TRUE, &whole);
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

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Copies the start of bytes into out with each LF as CR LF, the Windows line end, and
// ends the piece before a character that does not fit whole. Returns the bytes taken.
std::size_t take_piece(const char* bytes, std::size_t length, char (&out)[piece_capacity], std::size_t& written) {
    std::size_t i = 0;
    written = 0;
    while (i < length && written + 2 <= piece_capacity) {
        if (bytes[i] == '\n') out[written++] = '\r';
        out[written++] = bytes[i++];
    }
    if (i < length && is_continuation(bytes[i])) {
        std::size_t start = i;
        while (start > 0 && i - start < 3 && is_continuation(bytes[start])) --start;
        if (start > 0 && !is_continuation(bytes[start])) {
            written -= i - start;
            i = start;
        }
    }
    return i;
}

// The writes below return false when any part could not be written.
bool write_file(HANDLE handle, const char* bytes, std::size_t length) {
    while (length > 0) {
        DWORD done = 0;
        if (!::WriteFile(handle, bytes, static_cast<DWORD>(length), &done, nullptr) || done == 0) return false;
        bytes += done;
        length -= done;
    }
    return true;
}

bool write_wide(HANDLE console, const wchar_t* text, DWORD length) {
    while (length > 0) {
        DWORD done = 0;
        if (!::WriteConsoleW(console, text, length, &done, nullptr) || done == 0) return false;
        text += done;
        length -= done < length ? done : length;
    }
    return true;
}

// Text for the console as UTF-16, which shows every glyph whatever the console's code page.
bool write_console_text(HANDLE console, const char* bytes, std::size_t length) {
    while (length > 0) {
        char piece[piece_capacity];
        std::size_t piece_length = 0;
        const std::size_t taken = take_piece(bytes, length, piece, piece_length);
        wchar_t wide[piece_capacity];
        const int count = ::MultiByteToWideChar(CP_UTF8, 0, piece, static_cast<int>(piece_length), wide, piece_capacity);
        if (count <= 0 || !write_wide(console, wide, static_cast<DWORD>(count))) return false;
        bytes += taken;
        length -= taken;
    }
    return true;
}

// The normal console's sequences, done with the console's own operations: a console
// without virtual-terminal processing would show them as text.
using Control = escapes::NormalConsoleControl;

// The window's part of the buffer blank in its current colours, as a terminal erases its
// display: the lines scrolled out of the window stay.
bool clear_window(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(console, &info)) return false;
    const SMALL_RECT& window = info.srWindow;
    const DWORD width = static_cast<DWORD>(window.Right - window.Left + 1);
    for (SHORT row = window.Top; row <= window.Bottom; ++row) {
        DWORD done = 0;
        if (!::FillConsoleOutputCharacterW(console, L' ', width, COORD{window.Left, row}, &done) ||
            !::FillConsoleOutputAttribute(console, info.wAttributes, width, COORD{window.Left, row}, &done))
            return false;
    }
    return true;
}

bool perform(HANDLE console, Control control) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    CONSOLE_CURSOR_INFO cursor{};
    switch (control) {
    case Control::cursor_home:
        return ::GetConsoleScreenBufferInfo(console, &info) &&
               ::SetConsoleCursorPosition(console, COORD{info.srWindow.Left, info.srWindow.Top});
    case Control::clear_screen:
        return clear_window(console);
    case Control::show_cursor:
    case Control::hide_cursor:
        if (!::GetConsoleCursorInfo(console, &cursor)) return false;
        cursor.bVisible = control == Control::show_cursor;
        return ::SetConsoleCursorInfo(console, &cursor) != 0;
    }
    return false;
}

bool write_console(HANDLE console, const char* bytes, std::size_t length) {
    const std::string_view text(bytes, length);
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        std::size_t escape = text.find(static_cast<char>(keys::escape), done);
        if (escape == std::string_view::npos) escape = text.size();
        ok = write_console_text(console, bytes + done, escape - done) && ok;
        done = escape;
        if (done == text.size()) break;
        std::size_t matched = 0;
        for (const escapes::NormalConsoleSequence& known : escapes::normal_console_sequences) {
            if (text.substr(done, known.bytes.size()) != known.bytes) continue;
            ok = perform(console, known.control) && ok;
            matched = known.bytes.size();
            break;
        }
        if (matched == 0) {
            ok = write_console_text(console, bytes + done, 1) && ok; // no sequence of ours: shown as it is
            matched = 1;
        }
        done += matched;
    }
    return ok;
}

// Redirected output is a file: UTF-8 bytes with Windows line ends.
bool write_redirected(HANDLE handle, const char* bytes, std::size_t length) {
    while (length > 0) {
        char piece[piece_capacity];
        std::size_t piece_length = 0;
        const std::size_t taken = take_piece(bytes, length, piece, piece_length);
        if (!write_file(handle, piece, piece_length)) return false;
        bytes += taken;
        length -= taken;
    }
    return true;
}

// No stream at all is a failure too: the text is lost.
bool write_stream(DWORD which, const char* bytes, std::size_t length) {
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    return is_console(handle) ? write_console(handle, bytes, length) : write_redirected(handle, bytes, length);
}

} // namespace

// Also makes sure an unhandled exception, a stack overflow too, finds room to hand the
// console back before the program ends.
void install_signal_handlers() {
    ::SetConsoleCtrlHandler(on_control, TRUE);
    ULONG kept = stack_kept_for_crash;
    ::SetThreadStackGuarantee(&kept);
    previous_filter = ::SetUnhandledExceptionFilter(on_unhandled_exception);
    std::signal(SIGABRT, on_abort);
}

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

void break_off() {
    restore();
    static constexpr char line[] = "^C\n";
    write_all(line, sizeof line - 1);
    ::ExitProcess(static_cast<UINT>(exit_code_break));
}

void write_all(const char* bytes, std::size_t length) {
    if (!write_stream(STD_OUTPUT_HANDLE, bytes, length)) ::InterlockedExchange(&session.output_failed, 1);
}

// A report that cannot be written changes nothing: its exit code is 1 already.
void write_error(const char* bytes, std::size_t length) { static_cast<void>(write_stream(STD_ERROR_HANDLE, bytes, length)); }

bool output_is_terminal() { return is_console(::GetStdHandle(STD_OUTPUT_HANDLE)); }

Size size() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE console = session.original != nullptr ? session.original : ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!::GetConsoleScreenBufferInfo(console, &info)) return {default_columns, default_rows};
    return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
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
    return {info.srWindow.Left, info.srWindow.Top, info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1};
}

bool output_failed() { return session.output_failed != 0; }

void close_console() {
    if (session.full_screen || !::InterlockedExchange(&session.handles_open, 0)) return;
    close_handles();
}

void refuse_own_screen_buffer() { session.refuse_own_buffer = true; }

} // namespace platform::terminal
