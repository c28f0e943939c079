#include "platform/web/pointer_keys.h"

#include <cmath>

#include "platform/console.h"

namespace platform::web::pointer_keys {
namespace {

using namespace keys;

// Movement not yet a whole step: in cells for a drag, in lines or columns for the wheel.
struct Remainders {
    double drag_lines = 0;
    double drag_columns = 0;
    double wheel_lines = 0;
    double wheel_columns = 0;
};

Remainders kept;

// Takes the whole steps out of an amount, leaving the part of a step.
int whole_steps(double& amount) {
    const double steps = std::trunc(amount);
    amount -= steps;
    return static_cast<int>(steps);
}

// Adds a turn to what is kept; a turn the other way starts afresh.
void add_turn(double& kept_part, double turn) {
    if ((kept_part > 0 && turn < 0) || (kept_part < 0 && turn > 0)) kept_part = 0;
    kept_part += turn;
}

double wheel_lines(double delta, WheelUnit unit) {
    switch (unit) {
    case WheelUnit::pixels: return delta / pixels_per_notch * lines_per_notch;
    case WheelUnit::lines: return delta;
    case WheelUnit::pages: return delta * lines_per_notch;
    }
    return 0;
}

// A label of the key bar and the key that cells first to last of it stand for.
struct LabelKey {
    std::string_view label;
    int first;
    int last;
    Key key;
};

constexpr std::string_view arrows = "\x18\x19\x1A\x1B"; // up, down, right, left
constexpr std::string_view page_arrows = "Bild\x18\x19";

constexpr LabelKey label_keys[] = {
    {"ESC", 0, 2, {false, escape}},
    {arrows, 0, 0, {true, code_up}},
    {arrows, 1, 1, {true, code_down}},
    {arrows, 2, 2, {true, code_right}},
    {arrows, 3, 3, {true, code_left}},
    {page_arrows, 4, 4, {true, code_page_up}},
    {page_arrows, 5, 5, {true, code_page_down}},
    {"Pos1", 0, 3, {true, code_home}},
    {"Ende", 0, 3, {true, code_end}},
};

} // namespace

void start_drag() {
    kept.drag_lines = 0;
    kept.drag_columns = 0;
}

Motion drag_by(double dx, double dy, double cell_width, double cell_height) {
    if (!(cell_width > 0) || !(cell_height > 0)) return {0, 0};
    kept.drag_lines -= dy / cell_height;
    kept.drag_columns -= dx / cell_width;
    const int lines = whole_steps(kept.drag_lines);
    const int columns = whole_steps(kept.drag_columns);
    return {lines, columns};
}

Motion wheel_by(double dx, double dy, WheelUnit unit, bool shift) {
    // Shift turns the vertical wheel sideways; some browsers already report it as dx.
    const double across = dx + (shift ? dy : 0);
    const double down = shift ? 0 : dy;
    add_turn(kept.wheel_lines, wheel_lines(down, unit));
    add_turn(kept.wheel_columns, wheel_lines(across, unit));
    return {whole_steps(kept.wheel_lines), whole_steps(kept.wheel_columns)};
}

bool cell_at(double x, double y, double width, double height, int& column, int& row) {
    if (!(width > 0) || !(height > 0) || !(x >= 0) || !(y >= 0) || x >= width || y >= height) return false;
    column = static_cast<int>(x / width * console::screen_columns) + 1;
    row = static_cast<int>(y / height * console::screen_rows) + 1;
    return column <= console::screen_columns && row <= console::screen_rows;
}

bool tapped_key(std::string_view key_bar, int column, Key& key) {
    const std::size_t cell = static_cast<std::size_t>(column - 1);
    if (column < 1 || cell >= key_bar.size()) return false;
    for (const LabelKey& entry : label_keys) {
        const std::size_t at = key_bar.find(entry.label);
        if (at == std::string_view::npos) continue;
        if (cell < at + static_cast<std::size_t>(entry.first) || cell > at + static_cast<std::size_t>(entry.last)) continue;
        key = entry.key;
        return true;
    }
    return false;
}

void reset() { kept = Remainders{}; }

} // namespace platform::web::pointer_keys
