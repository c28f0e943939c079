#include "platform/renderer.h"
#include "platform/windows/rendered.h"

#include "platform/console.h"
#include "platform/windows/console_cells.h"
#include "platform/windows/system.h"
#include "platform/screen_layout.h"

namespace platform::renderer {
namespace {

using console::screen_columns;
using console::screen_rows;
namespace layout = screen_layout;

constexpr int unknown = -1;
constexpr WORD outside_attribute = console::normal_attribute;

// The screen as last written to the console, and the same in CHAR_INFO form, ready for
// WriteConsoleOutputW.
struct Frame {
    CHAR_INFO cells[screen_rows][screen_columns];
    console::Cell shown[screen_rows][screen_columns];
    bool changed[screen_rows];
    bool valid = false; // false: the next flush writes every row
    windows::ScreenPlace place{};
    int pinned_rows = 0;
    int cursor_column = unknown;
    int cursor_row = unknown;
    int cursor_hidden = unknown;
};

Frame frame;

bool row_differs(int row) {
    for (int column = 1; column <= screen_columns; ++column)
        if (!(frame.shown[row - 1][column - 1] == console::cell(column, row))) return true;
    return false;
}

void copy_row(int row) {
    windows::console_cells::ConsoleCell cells[screen_columns];
    windows::console_cells::copy_row(row, cells);
    for (int column = 0; column < screen_columns; ++column) {
        frame.cells[row - 1][column].Char.UnicodeChar = static_cast<WCHAR>(cells[column].glyph);
        frame.cells[row - 1][column].Attributes = cells[column].attributes;
        frame.shown[row - 1][column] = console::cell(column + 1, row);
    }
}

int window_row(int row) { return layout::window_row(row, frame.place.rows, frame.pinned_rows); }

SHORT buffer_row(int window_row) { return static_cast<SHORT>(frame.place.top + window_row - 1); }

// Screen rows first to last, shown on consecutive window rows, in one call.
bool write_rows(HANDLE screen, int first, int last) {
    const int columns = layout::columns_in_window(frame.place.columns);
    SMALL_RECT region{static_cast<SHORT>(frame.place.left), buffer_row(window_row(first)),
                      static_cast<SHORT>(frame.place.left + columns - 1), buffer_row(window_row(last))};
    return ::WriteConsoleOutputW(screen, &frame.cells[0][0], COORD{screen_columns, screen_rows},
                                 COORD{0, static_cast<SHORT>(first - 1)}, &region) != 0;
}

// Each run of changed rows that the window shows one below the other goes out in one call.
// Returns the cells written; sets ok to false when a write failed.
std::size_t write_changed_rows(HANDLE screen, bool& ok) {
    std::size_t cells = 0;
    int first = 1;
    while (first <= screen_rows) {
        if (!frame.changed[first - 1] || window_row(first) == layout::hidden) {
            ++first;
            continue;
        }
        int last = first;
        while (last < screen_rows && frame.changed[last] && window_row(last + 1) == window_row(last) + 1) ++last;
        if (!write_rows(screen, first, last)) ok = false;
        cells += static_cast<std::size_t>(last - first + 1) * static_cast<std::size_t>(layout::columns_in_window(frame.place.columns));
        first = last + 1;
    }
    return cells;
}

bool blank(HANDLE screen, int left, int window_row, int count) {
    if (count <= 0) return true;
    const COORD at{static_cast<SHORT>(frame.place.left + left - 1), buffer_row(window_row)};
    DWORD done = 0;
    return ::FillConsoleOutputCharacterW(screen, L' ', static_cast<DWORD>(count), at, &done) &&
           ::FillConsoleOutputAttribute(screen, outside_attribute, static_cast<DWORD>(count), at, &done);
}

// In a window larger than the screen, what lies right of and below it is blank in the
// console's own colours, as a terminal's erase leaves it.
bool blank_outside_screen(HANDLE screen) {
    bool ok = true;
    const int right = frame.place.columns - screen_columns;
    for (int row = 1; row <= frame.place.rows; ++row) {
        if (row <= screen_rows) ok = blank(screen, screen_columns + 1, row, right) && ok;
        else ok = blank(screen, 1, row, frame.place.columns) && ok;
    }
    return ok;
}

bool update_cursor(HANDLE screen) {
    bool ok = true;
    const int hidden = console::cursor_hidden() ? 1 : 0;
    CONSOLE_CURSOR_INFO cursor{};
    if (hidden != frame.cursor_hidden) {
        ok = ::GetConsoleCursorInfo(screen, &cursor) != 0;
        cursor.bVisible = hidden == 0;
        if (ok && ::SetConsoleCursorInfo(screen, &cursor)) frame.cursor_hidden = hidden;
        else ok = false;
    }
    const int column = console::cursor_column(), row = console::cursor_row();
    if (column == frame.cursor_column && row == frame.cursor_row) return ok;
    // Inside the window even where the screen's cell is not shown: the console would
    // scroll the window to a cursor outside it.
    const COORD at{static_cast<SHORT>(frame.place.left + layout::cursor_column(column, frame.place.columns) - 1),
                   buffer_row(layout::cursor_row(row, frame.place.rows, frame.pinned_rows))};
    if (!::SetConsoleCursorPosition(screen, at)) return false;
    frame.cursor_column = column;
    frame.cursor_row = row;
    return ok;
}

// The console's own bell: processed output sounds it and moves nothing. A bell that
// could not be rung is not rung later.
void ring_bells(HANDLE screen) {
    for (int bells = console::take_bells(); bells > 0; --bells) {
        DWORD done = 0;
        if (!::WriteConsoleW(screen, L"\a", 1, &done, nullptr)) break;
    }
}

// A window of another size, or another place in the buffer, or other rows pinned to its
// bottom: the screen is laid out again.
void follow_window(HANDLE screen) {
    const windows::ScreenPlace place = windows::screen_place(screen);
    const int pinned = layout::pinned_rows(console::first_scrolling_row(), console::last_scrolling_row());
    if (place == frame.place && pinned == frame.pinned_rows) return;
    frame.place = place;
    frame.pinned_rows = pinned;
    invalidate();
}

} // namespace

void render() {
    for (int row = 1; row <= screen_rows; ++row) {
        frame.changed[row - 1] = !frame.valid || row_differs(row);
        if (frame.changed[row - 1]) copy_row(row);
    }
    frame.valid = true;
}

// A write that fails leaves the console in doubt: the next flush writes everything again.
std::size_t flush() {
    const HANDLE screen = windows::screen_buffer();
    if (screen == nullptr) return 0;
    follow_window(screen);
    const bool repaint = !frame.valid;
    render();
    bool ok = !repaint || blank_outside_screen(screen);
    const std::size_t cells = write_changed_rows(screen, ok);
    ok = update_cursor(screen) && ok;
    ring_bells(screen);
    if (!ok) invalidate();
    return cells;
}

void invalidate() {
    frame.valid = false;
    frame.cursor_column = frame.cursor_row = frame.cursor_hidden = unknown;
}

// The screen's place comes from the console before each flush.
void assume_size(int, int) {}

CHAR_INFO rendered_cell(int column, int row) { return frame.cells[row - 1][column - 1]; }

bool row_changed(int row) { return frame.changed[row - 1]; }

} // namespace platform::renderer
