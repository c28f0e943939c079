#include "platform/normal_console.h"

#include "platform/cp437.h"
#include "platform/windows/system.h"

// The console's own operations: the glyphs as UTF-16, which shows every one whatever the
// console's code page, clear and cursor through the console API. Output redirected to a
// file or a pipe gets the glyphs as UTF-8 with Windows line ends.
namespace platform::normal_console {
namespace {

// Text goes out in pieces of at most this many characters.
constexpr std::size_t piece_capacity = 1024;
// Each UTF-16 unit of a glyph is at most 3 bytes of UTF-8.
constexpr std::size_t utf8_per_unit = 3;

struct Pending {
    wchar_t text[piece_capacity];
    std::size_t length = 0;
    // Taken as a whole: the control handler's thread may end the run with a break line.
    volatile LONG failed = 0;
};

Pending pending;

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

bool write_wide(HANDLE console, const wchar_t* text, std::size_t length) {
    while (length > 0) {
        DWORD done = 0;
        if (!::WriteConsoleW(console, text, static_cast<DWORD>(length), &done, nullptr) || done == 0) return false;
        text += done;
        length -= done;
    }
    return true;
}

bool write_redirected(HANDLE handle, const wchar_t* text, std::size_t length) {
    if (length == 0) return true;
    char bytes[piece_capacity * utf8_per_unit];
    const int count = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), bytes, sizeof bytes, nullptr, nullptr);
    return count > 0 && write_file(handle, bytes, static_cast<std::size_t>(count));
}

// No stream at all is a failure too: the text is lost.
bool write_stream(DWORD which, const wchar_t* text, std::size_t length) {
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    return windows::is_console(handle) ? write_wide(handle, text, length) : write_redirected(handle, text, length);
}

void add(wchar_t c) {
    if (pending.length == piece_capacity) flush();
    pending.text[pending.length++] = c;
}

// Standard output when it is a console; nullptr for a file or a pipe.
HANDLE output_console() {
    const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return windows::is_console(handle) ? handle : nullptr;
}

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

bool home_cursor(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    return ::GetConsoleScreenBufferInfo(console, &info) &&
           ::SetConsoleCursorPosition(console, COORD{info.srWindow.Left, info.srWindow.Top});
}

void note(bool written) {
    if (!written) ::InterlockedExchange(&pending.failed, 1);
}

// Every glyph of code page 437 is one UTF-16 unit.
wchar_t wide_glyph(char byte) { return static_cast<wchar_t>(cp437::code_point(static_cast<unsigned char>(byte))); }

} // namespace

void show_glyphs(std::string_view bytes) {
    for (char c : bytes) add(wide_glyph(c));
}

// The console does what the PC's console does with them.
void put_control(unsigned char byte) { add(static_cast<wchar_t>(byte)); }

void end_line() {
    add(L'\r');
    add(L'\n');
}

void clear_and_home() {
    flush();
    const HANDLE console = output_console();
    if (console != nullptr) note(home_cursor(console) && clear_window(console));
}

void show_cursor(bool shown) {
    flush();
    const HANDLE console = output_console();
    CONSOLE_CURSOR_INFO cursor{};
    if (console == nullptr) return;
    if (!::GetConsoleCursorInfo(console, &cursor)) {
        note(false);
        return;
    }
    cursor.bVisible = shown;
    note(::SetConsoleCursorInfo(console, &cursor) != 0);
}

// A report that cannot be written changes nothing: its exit code is 1 already.
void write_error_line(std::string_view bytes) {
    flush();
    wchar_t line[piece_capacity];
    std::size_t length = 0;
    for (char c : bytes)
        if (length + 2 < piece_capacity) line[length++] = wide_glyph(c);
    line[length++] = L'\r';
    line[length++] = L'\n';
    static_cast<void>(write_stream(STD_ERROR_HANDLE, line, length));
}

void flush() {
    const std::size_t length = pending.length;
    pending.length = 0;
    if (length > 0) note(write_stream(STD_OUTPUT_HANDLE, pending.text, length));
}

// The full screen writes to its own buffer; nothing of it waits here.
void take_over() {}

void write_break_line() {
    static constexpr wchar_t line[] = L"^C\r\n";
    note(write_stream(STD_OUTPUT_HANDLE, line, sizeof line / sizeof line[0] - 1));
}

bool output_failed() { return pending.failed != 0; }

} // namespace platform::normal_console
