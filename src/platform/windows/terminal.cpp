#include "platform/terminal.h"
#include "platform/windows/console_handles.h"

#include <string_view>

#include "platform/console.h"
#include "platform/escapes.h"

namespace platform::terminal {
namespace {

constexpr int default_columns = 80;
constexpr int default_rows = 25;
constexpr UINT exit_code_break = 255;
// Keys as records: no line editing, no echo, no Ctrl+C handling by the console (it
// comes as character 3), no quick edit (a mouse selection would freeze the screen).
constexpr DWORD full_screen_input_mode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
// Normal-console text goes out in pieces of at most this many bytes.
constexpr std::size_t piece_capacity = 1024;

// Everything needed to hand the console back. The flags are taken with one atomic
// exchange each: the control handler runs on a thread of its own.
struct Session {
    HANDLE input = nullptr;    // the console's input
    HANDLE original = nullptr; // the screen buffer that was active at start
    HANDLE screen = nullptr;   // the program's own
    DWORD saved_input_mode = 0;
    DWORD saved_output_mode = 0;
    CONSOLE_CURSOR_INFO saved_cursor{};
    volatile LONG input_taken = 0;
    volatile LONG full_screen = 0;
};

Session session;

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

SHORT at_most(SHORT value, int limit) { return static_cast<SHORT>(value < limit ? value : limit); }
SHORT at_least(SHORT value, int limit) { return static_cast<SHORT>(value > limit ? value : limit); }

// 80x25 where the window allows: the window shrinks to at most that, then the buffer
// becomes the screen's size or the window's, whichever is larger.
void fit_to_screen(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(screen, &info)) return;
    const SMALL_RECT window{0, 0, static_cast<SHORT>(at_most(info.srWindow.Right - info.srWindow.Left + 1, console::screen_columns) - 1),
                            static_cast<SHORT>(at_most(info.srWindow.Bottom - info.srWindow.Top + 1, console::screen_rows) - 1)};
    ::SetConsoleWindowInfo(screen, TRUE, &window);
    if (!::GetConsoleScreenBufferInfo(screen, &info)) return;
    const COORD size{at_least(info.srWindow.Right - info.srWindow.Left + 1, console::screen_columns),
                     at_least(info.srWindow.Bottom - info.srWindow.Top + 1, console::screen_rows)};
    ::SetConsoleScreenBufferSize(screen, size);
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

void write_file(HANDLE handle, const char* bytes, std::size_t length) {
    while (length > 0) {
        DWORD done = 0;
        if (!::WriteFile(handle, bytes, static_cast<DWORD>(length), &done, nullptr) || done == 0) return;
        bytes += done;
        length -= done;
    }
}

// Text for the console as UTF-16, which shows every glyph whatever the console's code page.
void write_console_text(HANDLE console, const char* bytes, std::size_t length) {
    while (length > 0) {
        char piece[piece_capacity];
        std::size_t piece_length = 0;
        const std::size_t taken = take_piece(bytes, length, piece, piece_length);
        wchar_t wide[piece_capacity];
        const int count = ::MultiByteToWideChar(CP_UTF8, 0, piece, static_cast<int>(piece_length), wide, piece_capacity);
        DWORD done = 0;
        if (count > 0) ::WriteConsoleW(console, wide, static_cast<DWORD>(count), &done, nullptr);
        bytes += taken;
        length -= taken;
    }
}

// The normal console's sequences, done with the console's own operations: a console
// without virtual-terminal processing would show them as text.
enum class Control { cursor_home, clear_screen, show_cursor, hide_cursor };

struct KnownSequence {
    std::string_view bytes;
    Control control;
};

constexpr KnownSequence known_sequences[] = {
    {escapes::cursor_home, Control::cursor_home},
    {escapes::clear_screen, Control::clear_screen},
    {escapes::show_cursor, Control::show_cursor},
    {escapes::hide_cursor, Control::hide_cursor},
};

// The window's part of the buffer blank in its current colours, as a terminal erases its
// display: the lines scrolled out of the window stay.
void clear_window(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(console, &info)) return;
    const SMALL_RECT& window = info.srWindow;
    const DWORD width = static_cast<DWORD>(window.Right - window.Left + 1);
    for (SHORT row = window.Top; row <= window.Bottom; ++row) {
        DWORD done = 0;
        ::FillConsoleOutputCharacterW(console, L' ', width, COORD{window.Left, row}, &done);
        ::FillConsoleOutputAttribute(console, info.wAttributes, width, COORD{window.Left, row}, &done);
    }
}

void perform(HANDLE console, Control control) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    CONSOLE_CURSOR_INFO cursor{};
    switch (control) {
    case Control::cursor_home:
        if (::GetConsoleScreenBufferInfo(console, &info))
            ::SetConsoleCursorPosition(console, COORD{info.srWindow.Left, info.srWindow.Top});
        break;
    case Control::clear_screen:
        clear_window(console);
        break;
    case Control::show_cursor:
    case Control::hide_cursor:
        if (::GetConsoleCursorInfo(console, &cursor)) {
            cursor.bVisible = control == Control::show_cursor;
            ::SetConsoleCursorInfo(console, &cursor);
        }
        break;
    }
}

void write_console(HANDLE console, const char* bytes, std::size_t length) {
    const std::string_view text(bytes, length);
    std::size_t done = 0;
    while (done < text.size()) {
        std::size_t escape = text.find('\x1b', done);
        if (escape == std::string_view::npos) escape = text.size();
        write_console_text(console, bytes + done, escape - done);
        done = escape;
        if (done == text.size()) break;
        std::size_t matched = 0;
        for (const KnownSequence& known : known_sequences) {
            if (text.substr(done, known.bytes.size()) != known.bytes) continue;
            perform(console, known.control);
            matched = known.bytes.size();
            break;
        }
        if (matched == 0) {
            write_console_text(console, bytes + done, 1); // no sequence of ours: shown as it is
            matched = 1;
        }
        done += matched;
    }
}

// Redirected output is a file: UTF-8 bytes with Windows line ends.
void write_redirected(HANDLE handle, const char* bytes, std::size_t length) {
    while (length > 0) {
        char piece[piece_capacity];
        std::size_t piece_length = 0;
        const std::size_t taken = take_piece(bytes, length, piece, piece_length);
        write_file(handle, piece, piece_length);
        bytes += taken;
        length -= taken;
    }
}

void write_stream(DWORD which, const char* bytes, std::size_t length) {
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    if (is_console(handle)) write_console(handle, bytes, length);
    else write_redirected(handle, bytes, length);
}

} // namespace

void install_signal_handlers() { ::SetConsoleCtrlHandler(on_control, TRUE); }

Readiness prepare_full_screen() {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    session.input = is_console(input) ? input : open_console(L"CONIN$");
    // The buffer active now is the one to give back, wherever standard output goes.
    session.original = open_console(L"CONOUT$");
    if (session.input == nullptr || session.original == nullptr) return Readiness::no_terminal;
    return Readiness::ready;
}

void enter_full_screen() {
    if (session.original == nullptr && prepare_full_screen() != Readiness::ready) return;
    if (::GetConsoleMode(session.input, &session.saved_input_mode)) {
        ::InterlockedExchange(&session.input_taken, 1);
        ::SetConsoleMode(session.input, full_screen_input_mode);
    }
    ::GetConsoleMode(session.original, &session.saved_output_mode);
    ::GetConsoleCursorInfo(session.original, &session.saved_cursor);
    const HANDLE screen = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                      nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    // Without a buffer of its own the program draws on the one it found.
    session.screen = screen == INVALID_HANDLE_VALUE ? session.original : screen;
    fit_to_screen(session.screen);
    ::SetConsoleActiveScreenBuffer(session.screen);
    ::InterlockedExchange(&session.full_screen, 1);
}

void restore() {
    if (::InterlockedExchange(&session.full_screen, 0)) {
        ::SetConsoleActiveScreenBuffer(session.original);
        ::SetConsoleMode(session.original, session.saved_output_mode);
        ::SetConsoleCursorInfo(session.original, &session.saved_cursor);
    }
    if (::InterlockedExchange(&session.input_taken, 0)) ::SetConsoleMode(session.input, session.saved_input_mode);
}

void break_off() {
    restore();
    static constexpr char line[] = "^C\n";
    write_all(line, sizeof line - 1);
    ::ExitProcess(exit_code_break);
}

void write_all(const char* bytes, std::size_t length) { write_stream(STD_OUTPUT_HANDLE, bytes, length); }

void write_error(const char* bytes, std::size_t length) { write_stream(STD_ERROR_HANDLE, bytes, length); }

bool output_is_terminal() { return is_console(::GetStdHandle(STD_OUTPUT_HANDLE)); }

Size size() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE console = session.original != nullptr ? session.original : ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!::GetConsoleScreenBufferInfo(console, &info)) return {default_columns, default_rows};
    return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

HANDLE screen_buffer() { return session.full_screen ? session.screen : nullptr; }

HANDLE keyboard_input() { return session.input; }

} // namespace platform::terminal
