#include "platform/renderer.h"
#include "platform/windows/rendered.h"

#include "platform/console.h"
#include "platform/windows/console_cells.h"
#include "platform/windows/console_handles.h"

namespace platform::renderer {
namespace {

using console::screen_columns;
using console::screen_rows;

constexpr int unknown = -1;

// The screen as last written to the console, and the same in CHAR_INFO form, ready for
// WriteConsoleOutputW.
struct Frame {
    CHAR_INFO cells[screen_rows][screen_columns];
    console::Cell shown[screen_rows][screen_columns];
    bool changed[screen_rows];
    bool valid = false; // false: the next flush writes every row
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
    console_cells::ConsoleCell cells[screen_columns];
    console_cells::copy_row(row, cells);
    for (int column = 0; column < screen_columns; ++column) {
        frame.cells[row - 1][column].Char.UnicodeChar = static_cast<WCHAR>(cells[column].glyph);
        frame.cells[row - 1][column].Attributes = cells[column].attributes;
        frame.shown[row - 1][column] = console::cell(column + 1, row);
    }
}

// Each run of changed rows goes to the console in one call.
std::size_t write_changed_rows(HANDLE screen) {
    std::size_t cells = 0;
    int first = 0;
    while (first < screen_rows) {
        if (!frame.changed[first]) {
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < screen_rows && frame.changed[last + 1]) ++last;
        SMALL_RECT region{0, static_cast<SHORT>(first), screen_columns - 1, static_cast<SHORT>(last)};
        ::WriteConsoleOutputW(screen, &frame.cells[0][0], COORD{screen_columns, screen_rows},
                              COORD{0, static_cast<SHORT>(first)}, &region);
        cells += static_cast<std::size_t>(last - first + 1) * screen_columns;
        first = last + 1;
    }
    return cells;
}

void update_cursor(HANDLE screen) {
    const int hidden = console::cursor_hidden() ? 1 : 0;
    CONSOLE_CURSOR_INFO cursor{};
    if (hidden != frame.cursor_hidden && ::GetConsoleCursorInfo(screen, &cursor)) {
        cursor.bVisible = hidden == 0;
        ::SetConsoleCursorInfo(screen, &cursor);
        frame.cursor_hidden = hidden;
    }
    const int column = console::cursor_column(), row = console::cursor_row();
    if (column == frame.cursor_column && row == frame.cursor_row) return;
    ::SetConsoleCursorPosition(screen, COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)});
    frame.cursor_column = column;
    frame.cursor_row = row;
}

// The console's own bell: processed output sounds it and moves nothing.
void ring_bells(HANDLE screen) {
    for (int bells = console::take_bells(); bells > 0; --bells) {
        DWORD done = 0;
        ::WriteConsoleW(screen, L"\a", 1, &done, nullptr);
    }
}

} // namespace

void render() {
    for (int row = 1; row <= screen_rows; ++row) {
        frame.changed[row - 1] = !frame.valid || row_differs(row);
        if (frame.changed[row - 1]) copy_row(row);
    }
    frame.valid = true;
}

std::size_t flush() {
    const HANDLE screen = terminal::screen_buffer();
    if (screen == nullptr) return 0;
    render();
    const std::size_t cells = write_changed_rows(screen);
    update_cursor(screen);
    ring_bells(screen);
    return cells;
}

void invalidate() {
    frame.valid = false;
    frame.cursor_column = frame.cursor_row = frame.cursor_hidden = unknown;
}

// The program's own screen buffer is always the screen's size: there is no other to draw for.
void assume_size(int, int) {}

CHAR_INFO rendered_cell(int column, int row) { return frame.cells[row - 1][column - 1]; }

bool row_changed(int row) { return frame.changed[row - 1]; }

} // namespace platform::renderer
