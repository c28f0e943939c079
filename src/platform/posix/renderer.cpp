// The frame: a repaint when nothing is known of the terminal, the terminal's own
// scrolling, then each row's changes, then the cursor, all against the one front.
#include "platform/renderer.h"

#include "platform/console.h"
#include "platform/posix/output.h"
#include "platform/posix/escapes.h"
#include "platform/posix/renderer_front.h"
#include "platform/posix/renderer_rows.h"
#include "platform/posix/renderer_scroll.h"
#include "platform/terminal.h"

namespace platform::renderer {
namespace {

using posix::Front;
namespace output = posix::output;

Front front;
terminal::Size assumed_size{0, 0};

} // namespace

void invalidate() { front.valid = false; }

void assume_size(int columns, int rows) { assumed_size = {columns, rows}; }

void render() {
    // A repainted terminal shows one cell everywhere: no scroll or shift of it can save output.
    const bool repainted = !front.valid;
    if (repainted) {
        const terminal::Size size = assumed_size.columns > 0 ? assumed_size : terminal::size();
        front.repaint(size.columns, size.rows);
    }
    for (int bells = console::take_bells(); bells > 0; --bells) output::append_bytes(posix::escapes::bell);
    const console::TextMove moved = console::take_text_move();
    // The last frame left every row right: with no cell written since, only the cursor may change.
    if (!console::take_cell_changes() && !moved.noted && !repainted) {
        front.show_cursor();
        return;
    }
    if (!repainted) posix::scrolling::scroll_text_rows(front, moved);
    posix::scrolling::blank_region_tail(front);
    for (int row = 1; row <= console::screen_rows; ++row) {
        if (front.terminal_row(row) == Front::off_terminal || posix::row_diff::row_is_right(front, row)) continue;
        if (!repainted) posix::scrolling::shift_row_sideways(front, row, moved);
        posix::row_diff::paint_row(front, row);
    }
    front.show_cursor();
}

std::size_t flush() {
    render();
    return output::flush();
}

} // namespace platform::renderer
