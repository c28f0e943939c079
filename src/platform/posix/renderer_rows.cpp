#include "platform/posix/renderer_rows.h"

#include "platform/cp437.h"
#include "platform/posix/cursor_moves.h"
#include "platform/posix/renderer_front.h"

namespace platform::renderer::row_diff {
namespace {

using namespace front;

// Blank runs at least this long are erased rather than written.
constexpr int shortest_erase_mid_row = 10;
constexpr int shortest_erase_row_end = 4;

// The length of the run of blanks of one attribute starting at column.
int blank_run(int column, int row, int last_column) {
    const Cell first = wanted(column, row);
    if (!is_blank(first)) return 0;
    int end = column;
    while (end <= last_column && wanted(end, row) == first) ++end;
    return end - column;
}

bool row_matches_from(int row, int column) {
    for (int c = column; c <= visible_columns(); ++c)
        if (!(shown_cell(c, row) == wanted(c, row))) return false;
    return true;
}

bool can_erase(int column, int row, int count) {
    const int attribute = wanted(column, row).attribute;
    if (!erases_in(attribute)) return false;
    const bool to_margin = column + count - 1 == terminal_columns();
    return to_margin ? profile().erase_line : profile().erase_characters;
}

// The cells from column on that already show right, up to the next one that does not.
int unchanged_run(int column, int row, int last) {
    int end = column;
    while (end <= last && shown_cell(end, row) == wanted(end, row)) ++end;
    return end <= last ? end - column : -1; // -1: right to the end of the row
}

// Writing a few right cells again is cheaper than moving the cursor past them.
bool cheaper_to_rewrite(int column, int row, int count) {
    const cursor_moves::Cursor& at = cursor();
    if (at.wrap_pending || at.row != terminal_row(row) || at.column != column) return false;
    int cost = 0;
    for (int c = column; c < column + count; ++c) {
        const Cell cell = wanted(c, row);
        if (cell.attribute != pen()) return false;
        cost += static_cast<int>(cp437::glyph(cell.byte).size());
    }
    return cost <= cursor_moves::sequence_length(count);
}

} // namespace

bool row_is_right(int row) { return row_matches_from(row, 1); }

void paint_row(int row) {
    const int last = visible_columns();
    int column = 1;
    while (column <= last) {
        if (shown_cell(column, row) == wanted(column, row)) {
            const int unchanged = unchanged_run(column, row, last);
            if (unchanged < 0) return;
            if (cheaper_to_rewrite(column, row, unchanged))
                for (int c = column; c < column + unchanged; ++c) put_cell(c, row, wanted(c, row));
            column += unchanged;
            continue;
        }
        const int blanks = blank_run(column, row, last);
        // A blank run needs no cursor move after it when the rest of the row is right already.
        const bool ends_row = row_matches_from(row, column + blanks);
        if (blanks >= (ends_row ? shortest_erase_row_end : shortest_erase_mid_row) && can_erase(column, row, blanks)) {
            erase_cells(column, row, blanks);
            column += blanks;
            continue;
        }
        put_cell(column, row, wanted(column, row));
        ++column;
    }
}

} // namespace platform::renderer::row_diff
