#include "platform/posix/renderer_rows.h"

#include "platform/cp437.h"
#include "platform/posix/cursor_moves.h"
#include "platform/posix/renderer_front.h"

namespace platform::posix::row_diff {
namespace {

// Blank runs at least this long are erased rather than written.
constexpr int shortest_erase_mid_row = 10;
constexpr int shortest_erase_row_end = 4;

// The length of the run of blanks of one attribute starting at column.
int blank_run(int column, int row, int last_column) {
    const Cell* want = wanted_row(row);
    const Cell first = want[column - 1];
    if (!is_blank(first)) return 0;
    int end = column;
    while (end <= last_column && want[end - 1] == first) ++end;
    return end - column;
}

// The cells from column on, up to last, that put_cells() can write together: wanted cells,
// none blank, of the first one's attribute, that the terminal does not show yet.
int writable_run(const Front& front, int column, int row, int last) {
    const Cell* shown = front.shown_row(row);
    const Cell* want = wanted_row(row);
    const Cell first = want[column - 1];
    if (front.unwritable_corner(last, front.terminal_row(row))) --last;
    int end = column;
    while (end <= last && want[end - 1].attribute == first.attribute && !is_blank(want[end - 1]) &&
           !(shown[end - 1] == want[end - 1]))
        ++end;
    return end - column;
}

bool row_matches_from(const Front& front, int row, int column) {
    const int last = screen_layout::columns_in_window(front.columns);
    if (column > last) return true;
    return shows_cells(front.shown_row(row) + column - 1, wanted_row(row) + column - 1, last - column + 1);
}

bool can_erase(const Front& front, int column, int row, int count) {
    const int attribute = wanted(column, row).attribute;
    if (!erases_in(attribute)) return false;
    const bool to_margin = column + count - 1 == front.columns;
    return to_margin ? profile().erase_line : profile().erase_characters;
}

// The cells from column on that already show right, up to the next one that does not.
int unchanged_run(const Front& front, int column, int row, int last) {
    const Cell* shown = front.shown_row(row);
    const Cell* want = wanted_row(row);
    int end = column;
    while (end <= last && shown[end - 1] == as_shown(want[end - 1])) ++end;
    return end <= last ? end - column : -1; // -1: right to the end of the row
}

// The bytes of writing count right cells again from column on; -1 when one of them needs
// another pen.
int rewrite_cost(const Front& front, int column, int row, int count) {
    int cost = 0;
    for (int c = column; c < column + count; ++c) {
        const Cell cell = wanted(c, row);
        if (cell.attribute != front.pen) return -1;
        cost += static_cast<int>(cp437::glyph(cell.byte).size());
    }
    return cost;
}

// Writing a few right cells again is cheaper than moving the cursor past them: from where
// the cursor is, or from the row's start, as after the row above ends ("\r\n000" is shorter
// than the move to column 4).
bool cheaper_to_rewrite(const Front& front, int column, int row, int count) {
    const cursor_moves::Cursor& at = front.cursor;
    const int terminal_row = front.terminal_row(row);
    const bool cursor_there = !at.wrap_pending && at.row == terminal_row && at.column == column;
    if (!cursor_there && column != 1) return false;
    const int cost = rewrite_cost(front, column, row, count);
    if (cost < 0) return false;
    if (cursor_there) return cost <= cursor_moves::sequence_length(count);
    return front.move_cost(1, terminal_row) + cost < front.move_cost(1 + count, terminal_row);
}

} // namespace

bool row_is_right(const Front& front, int row) { return row_matches_from(front, row, 1); }

void paint_row(Front& front, int row) {
    const int last = screen_layout::columns_in_window(front.columns);
    // A blank run too short to erase from one of its cells is too short from the later ones too.
    int written_blanks_end = 0;
    int column = 1;
    while (column <= last) {
        if (front.shown_cell(column, row) == wanted(column, row)) {
            const int unchanged = unchanged_run(front, column, row, last);
            if (unchanged < 0) return;
            if (cheaper_to_rewrite(front, column, row, unchanged))
                for (int c = column; c < column + unchanged; ++c) front.put_cell(c, row, wanted(c, row));
            column += unchanged;
            continue;
        }
        const int blanks = column < written_blanks_end ? 0 : blank_run(column, row, last);
        // A blank run needs no cursor move after it when the rest of the row is right already.
        const bool ends_row = blanks > 0 && row_matches_from(front, row, column + blanks);
        if (blanks >= (ends_row ? shortest_erase_row_end : shortest_erase_mid_row) &&
            can_erase(front, column, row, blanks)) {
            front.erase_cells(column, row, blanks);
            column += blanks;
            continue;
        }
        if (blanks > 0) written_blanks_end = column + blanks;
        const int run = blanks > 0 ? 0 : writable_run(front, column, row, last);
        if (run > 0) {
            front.put_cells(column, row, run);
            column += run;
            continue;
        }
        front.put_cell(column, row, wanted(column, row));
        ++column;
    }
}

} // namespace platform::posix::row_diff
