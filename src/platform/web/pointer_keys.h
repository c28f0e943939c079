// Turns the page's touch drags, taps and wheel turns into the PC keys the viewer knows,
// so that a finger or a mouse moves the text as the cursor keys do. Pure and free of
// browser types, so that it builds and is tested everywhere; the keyboard queues what
// it yields.
#pragma once
#include <string_view>

#include "platform/key_codes.h"

namespace platform::web::pointer_keys {

// A movement as key presses: lines > 0 is that many Down, < 0 Up; columns > 0 is that
// many Left (the text moves left), < 0 Right.
struct Motion {
    int lines;
    int columns;

    bool operator==(const Motion&) const = default;
};

// The WheelEvent's deltaMode values.
enum class WheelUnit { pixels = 0, lines = 1, pages = 2 };

constexpr int lines_per_notch = 3;          // a wheel notch moves three lines or columns
constexpr double pixels_per_notch = 100.0;  // what a browser reports for one notch in pixels

// A new touch: the movement left over from the last drag is dropped.
void start_drag();

// The finger moved by (dx, dy) CSS pixels over cells of the given size: one line for each
// cell height, one column for each cell width, the text following the finger (finger up
// is Down, finger left is Left). What is left of a cell is kept for the next move.
Motion drag_by(double dx, double dy, double cell_width, double cell_height);

// A wheel turned by (dx, dy) in the unit: three lines a notch (wheel down is Down),
// sideways (or with Shift) three columns a notch (towards the right is Left). Parts of
// a notch are kept for the next turn the same way.
Motion wheel_by(double dx, double dy, WheelUnit unit, bool shift);

// The cell under a point of the screen (CSS pixels from its top left, the screen being
// width x height); false outside it.
bool cell_at(double x, double y, double width, double height, int& column, int& row);

// The key named by the key bar's label at column (from 1) of its row's bytes: ESC, each
// arrow of the cursor keys, the arrows after "Bild" (PgUp, PgDn), "Pos1" and "Ende";
// false for any other cell.
bool tapped_key(std::string_view key_bar, int column, keys::Key& key);

// Forgets the kept parts of a cell and of a notch: a new run starts clean.
void reset();

} // namespace platform::web::pointer_keys
