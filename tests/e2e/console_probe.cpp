// Watches the console from outside while a program runs in it, for the tests under wine:
//
//   console_probe REPORT [--scrollback] [--resize COLUMNS ROWS]... [--look] PROGRAM [ARGUMENT]...
//
// Notes the console's state, runs the program in this console, and writes to REPORT its
// exit code and the console's state before and after: one value where it came back,
// both where not. --scrollback first makes the console's buffer three windows tall, the
// window in its middle, as a console with lines scrolled out of view is. Once the
// program's screen shows its key bar (" ESC" at the start of the window's last row),
// --look writes the window's rows to the report, and each --resize makes the active
// buffer and its window that size, waits for the key bar on the new last row and writes
// the rows; after them the probe presses ESC. The program's standard handles are NUL:
// what a crash's debugger writes stays off the console.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows/win32.h"

namespace {

constexpr DWORD patience_ms = 20000;
constexpr DWORD poll_ms = 20;
constexpr WCHAR marker = L'@';

struct ConsoleState {
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    CONSOLE_CURSOR_INFO cursor{};
    CONSOLE_SCREEN_BUFFER_INFO buffer{};
};

struct Size {
    SHORT columns;
    SHORT rows;
};

HANDLE open_console(const wchar_t* name) {
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         0, nullptr);
}

ConsoleState state_of(HANDLE input, HANDLE output) {
    ConsoleState state;
    ::GetConsoleMode(input, &state.input_mode);
    ::GetConsoleMode(output, &state.output_mode);
    ::GetConsoleCursorInfo(output, &state.cursor);
    ::GetConsoleScreenBufferInfo(output, &state.buffer);
    return state;
}

std::string hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%lx", value);
    return text;
}

std::string rect(const SMALL_RECT& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" + std::to_string(r.Right) + "," + std::to_string(r.Bottom);
}

std::string coord(COORD c) { return std::to_string(c.X) + "," + std::to_string(c.Y); }

std::string compared(const char* name, const std::string& before, const std::string& after) {
    return std::string(name) + ": " + (before == after ? before : before + " -> " + after) + "\n";
}

std::string differences(const ConsoleState& before, const ConsoleState& after) {
    std::string report;
    report += compared("input mode", hex(before.input_mode), hex(after.input_mode));
    report += compared("output mode", hex(before.output_mode), hex(after.output_mode));
    report += compared("cursor", std::to_string(before.cursor.dwSize) + (before.cursor.bVisible ? " visible" : " hidden"),
                       std::to_string(after.cursor.dwSize) + (after.cursor.bVisible ? " visible" : " hidden"));
    report += compared("cursor position", coord(before.buffer.dwCursorPosition), coord(after.buffer.dwCursorPosition));
    report += compared("buffer size", coord(before.buffer.dwSize), coord(after.buffer.dwSize));
    report += compared("window", rect(before.buffer.srWindow), rect(after.buffer.srWindow));
    return report;
}

// A buffer three windows tall, the window in its middle, the cursor in the window.
void make_scrollback(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(output, &info);
    const SHORT columns = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
    const SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
    ::SetConsoleScreenBufferSize(output, COORD{columns, static_cast<SHORT>(3 * rows)});
    ::SetConsoleCursorPosition(output, COORD{5, static_cast<SHORT>(rows + 3)});
    const SMALL_RECT window{0, rows, static_cast<SHORT>(columns - 1), static_cast<SHORT>(2 * rows - 1)};
    ::SetConsoleWindowInfo(output, TRUE, &window);
    CONSOLE_CURSOR_INFO cursor{42, TRUE};
    ::SetConsoleCursorInfo(output, &cursor);
}

// The window's rows of the buffer active now, as text.
std::vector<std::wstring> window_rows() {
    std::vector<std::wstring> rows;
    const HANDLE active = open_console(L"CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (active != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(active, &info)) {
        const DWORD width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
        for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
            std::wstring text(width, L' ');
            DWORD read = 0;
            ::ReadConsoleOutputCharacterW(active, text.data(), width, COORD{info.srWindow.Left, row}, &read);
            text.resize(read);
            rows.push_back(text);
        }
    }
    if (active != INVALID_HANDLE_VALUE) ::CloseHandle(active);
    return rows;
}

bool key_bar_on_last_row(std::size_t rows) {
    const std::vector<std::wstring> shown = window_rows();
    return shown.size() == rows && shown.back().rfind(L" ESC", 0) == 0;
}

bool wait_for_key_bar(HANDLE program, std::size_t rows) {
    for (DWORD waited = 0; waited < patience_ms; waited += poll_ms) {
        if (key_bar_on_last_row(rows)) return true;
        if (::WaitForSingleObject(program, poll_ms) == WAIT_OBJECT_0) return false;
    }
    return false;
}

std::string utf8(const std::wstring& text) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

std::string shown_rows() {
    std::string report;
    const std::vector<std::wstring> rows = window_rows();
    report += "window " + std::to_string(rows.empty() ? 0 : rows[0].size()) + "x" + std::to_string(rows.size()) + "\n";
    for (const std::wstring& row : rows) report += "|" + utf8(row) + "|\n";
    return report;
}

// The active buffer and its window become the size given, whether larger or smaller.
void resize_active(Size size) {
    const HANDLE active = open_console(L"CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(active, &info);
    const COORD roomy{std::max(size.columns, info.dwSize.X), std::max(size.rows, info.dwSize.Y)};
    ::SetConsoleScreenBufferSize(active, roomy);
    const SMALL_RECT window{0, 0, static_cast<SHORT>(size.columns - 1), static_cast<SHORT>(size.rows - 1)};
    ::SetConsoleWindowInfo(active, TRUE, &window);
    ::SetConsoleScreenBufferSize(active, COORD{size.columns, size.rows});
    ::CloseHandle(active);
}

void press_escape(HANDLE input) {
    INPUT_RECORD records[2]{};
    for (int i = 0; i < 2; ++i) {
        records[i].EventType = KEY_EVENT;
        KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        key.bKeyDown = i == 0;
        key.wRepeatCount = 1;
        key.wVirtualKeyCode = VK_ESCAPE;
        key.wVirtualScanCode = 1;
        key.uChar.UnicodeChar = 0x1B;
    }
    DWORD written = 0;
    ::WriteConsoleInputW(input, records, 2, &written);
}

std::wstring quoted(const wchar_t* word) { return std::wstring(L"\"") + word + L"\""; }

} // namespace

int wmain(int count, wchar_t** words) {
    if (count < 3) return 2;
    const wchar_t* report_name = words[1];
    bool scrollback = false, look = false;
    std::vector<Size> resizes;
    int next = 2;
    for (; next < count && words[next][0] == L'-'; ++next) {
        if (std::wcscmp(words[next], L"--scrollback") == 0) scrollback = true;
        else if (std::wcscmp(words[next], L"--look") == 0) look = true;
        else if (std::wcscmp(words[next], L"--resize") == 0 && next + 2 < count) {
            resizes.push_back({static_cast<SHORT>(std::wcstol(words[next + 1], nullptr, 10)),
                               static_cast<SHORT>(std::wcstol(words[next + 2], nullptr, 10))});
            next += 2;
        } else return 2;
    }
    std::wstring command;
    for (int i = next; i < count; ++i) command += (command.empty() ? L"" : L" ") + quoted(words[i]);

    const HANDLE input = open_console(L"CONIN$");
    const HANDLE output = open_console(L"CONOUT$");
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) return 3;
    if (scrollback) make_scrollback(output);
    // Outside the window when there is scrollback; drawn over only on the original buffer.
    DWORD written = 0;
    ::WriteConsoleOutputCharacterW(output, &marker, 1, COORD{0, 0}, &written);
    const ConsoleState before = state_of(input, output);

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                     OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 4;

    std::string report;
    if (look || !resizes.empty()) {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        ::GetConsoleScreenBufferInfo(output, &info);
        bool shown = wait_for_key_bar(process.hProcess, static_cast<std::size_t>(info.srWindow.Bottom - info.srWindow.Top + 1));
        if (shown && look) report += shown_rows();
        for (const Size size : resizes) {
            if (!shown) break;
            resize_active(size);
            shown = wait_for_key_bar(process.hProcess, static_cast<std::size_t>(size.rows));
            report += shown_rows();
        }
        if (!shown) report += "no key bar on the window's last row\n";
        press_escape(input);
    }
    if (::WaitForSingleObject(process.hProcess, patience_ms) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 99);
        report += "still running\n";
    }
    DWORD exit_code = 0;
    ::GetExitCodeProcess(process.hProcess, &exit_code);
    report += "exit " + hex(exit_code) + "\n";

    const HANDLE active = open_console(L"CONOUT$");
    WCHAR at_marker = 0;
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(active, &at_marker, 1, COORD{0, 0}, &read);
    report += std::string("active buffer: ") + (at_marker == marker ? "the original" : "another") + "\n";
    report += differences(before, state_of(input, active));

    FILE* file = _wfopen(report_name, L"wb");
    if (file == nullptr) return 5;
    std::fwrite(report.data(), 1, report.size(), file);
    std::fclose(file);
    return 0;
}
