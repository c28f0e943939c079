/*
 * Keeps a copy of the cells last drawn and redraws just those that differ from the screen chosen
 * with show_full_screen(). update() compares, draws into the pixels and notes the spans; the
 * accessors then read what it left. A change of screen, invalidate() and reset() clear one flag,
 * which makes the next update() ignore the copy.
 */
#include "platform/web/display.h"

#include "platform/web/cell_pixels.h"
#include "platform/web/normal_screen.h"

namespace platform::web::display {
namespace {

using console::Cell;
using console::screen_columns;
using console::screen_rows;

struct Picture {
    std::uint8_t pixels[web::cell_pixels::screen_bytes];
    Cell shown[screen_rows][screen_columns];
    Span spans[screen_rows];
    int span_count = 0;
    bool valid = false; // false: the next update draws every cell
    bool full_screen = false;
};

Picture picture;

Cell wanted(int column, int row) {
    return picture.full_screen ? console::cell(column, row) : web::normal_screen::cell(column, row);
}

} // namespace

void show_full_screen(bool full_screen) {
    if (picture.full_screen != full_screen) picture.valid = false;
    picture.full_screen = full_screen;
}

bool full_screen_shown() { return picture.full_screen; }

int update() {
    int changed = 0;
    // The spans describe one update alone, so they must be read before the next.
    picture.span_count = 0;
    for (int row = 1; row <= screen_rows; ++row) {
        int first = 0, last = 0;
        for (int column = 1; column <= screen_columns; ++column) {
            const Cell cell = wanted(column, row);
            Cell& shown = picture.shown[row - 1][column - 1];
            if (picture.valid && shown == cell) continue;
            shown = cell;
            web::cell_pixels::draw_cell(web::cell_pixels::vga_font, cell, column, row, picture.pixels);
            if (first == 0) first = column;
            last = column;
            ++changed;
        }
        // Changes in columns 3 and 10 give one span from 3 to 10, unchanged cells between them
        // included, though changed grows by 2.
        if (first != 0) picture.spans[picture.span_count++] = {row, first, last};
    }
    picture.valid = true;
    return changed;
}

void invalidate() { picture.valid = false; }

const std::uint8_t* pixels() { return picture.pixels; }
console::Cell shown_cell(int column, int row) { return picture.shown[row - 1][column - 1]; }
int span_count() { return picture.span_count; }
Span span(int index) { return picture.spans[index]; }

void reset() {
    picture.span_count = 0;
    // The old cells and pixels stay in place; without valid the next update overwrites them all.
    picture.valid = false;
    picture.full_screen = false;
}

} // namespace platform::web::display
