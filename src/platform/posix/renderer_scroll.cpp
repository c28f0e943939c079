#include "platform/posix/renderer_scroll.h"

#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/posix/escapes.h"
#include "platform/posix/output.h"
#include "platform/posix/renderer_front.h"
#include "platform/posix/shift_search.h"

namespace platform::posix::scrolling {
namespace {
using console::screen_columns;
using console::screen_rows;

// A scroll is used only when it saves more rows than this over repainting.
constexpr int scroll_gain_threshold = 2;
// A row moves sideways by at most this many columns, and only when that saves this many cells.
constexpr int longest_sideways_shift = 10;
constexpr int sideways_gain_threshold = 8;
// Rows that must all become blank before one delete-lines is worth it.
constexpr int shortest_blank_tail = 2;
// Up to this many rows are scrolled with single line feeds or reverse indexes.
constexpr int longest_single_steps = 2;

// FNV-1a over 64 bits: its offset basis and prime.
constexpr std::uint64_t fnv_offset_basis = 1469598103934665603ull;
constexpr std::uint64_t fnv_prime = 1099511628211ull;

std::uint64_t cell_key(Cell c) { return static_cast<std::uint64_t>(c.byte) << 8 | c.attribute; }

// A row whose cells are all alike, as after a clear, looks the same however it is shifted.
bool row_is_uniform(const Front& front, int row) {
    for (int c = 2; c <= screen_columns; ++c)
        if (!(front.shown_cell(c, row) == front.shown_cell(1, row))) return false;
    return true;
}

// Row fingerprints, so that trying 44 shifts costs 44 x 23 comparisons of numbers. A
// collision costs only bytes: every row is compared cell by cell when it is painted.
std::uint64_t hash_row(const Cell* cells, bool normalise) {
    std::uint64_t hash = fnv_offset_basis;
    for (int c = 0; c < screen_columns; ++c)
        hash = (hash ^ cell_key(normalise ? as_shown(cells[c]) : cells[c])) * fnv_prime;
    return hash;
}

int best_vertical_shift(const Front& front) {
    std::uint64_t wanted_rows[screen_rows];
    std::uint64_t shown_rows[screen_rows];
    const Region r = front.region;
    const int count = r.bottom - r.top + 1;
    for (int i = 0; i < count; ++i) {
        wanted_rows[i] = hash_row(wanted_row(r.top + i), true);
        shown_rows[i] = hash_row(front.shown_row(r.top + i), false);
    }
    return shift_search::best_shift(wanted_rows, shown_rows, count, count - 1, scroll_gain_threshold);
}

// The region's rows that would show right if its content moved by shift.
int rows_right_after(const Front& front, int shift) {
    const Region r = front.region;
    int right = 0;
    for (int row = r.top; row <= r.bottom; ++row) {
        const int source = row + shift;
        if (source >= r.top && source <= r.bottom && shows_cells(front.shown_row(source), wanted_row(row), screen_columns))
            ++right;
    }
    return right;
}

// The noted move when the cells bear it out, as the search would judge it; else 0.
int noted_vertical_shift(const Front& front, int rows) {
    const Region r = front.region;
    const int count = r.bottom - r.top + 1;
    if (rows == 0 || rows >= count || -rows >= count) return 0;
    return rows_right_after(front, rows) > rows_right_after(front, 0) + scroll_gain_threshold ? rows : 0;
}

// Moves the region's rows in the front buffer as the terminal just did.
void shift_front(Front& front, int shift) {
    const Cell fill = front.erased_cell();
    const Region r = front.region;
    Cell moved[screen_rows][screen_columns];
    for (int row = r.top; row <= r.bottom; ++row) {
        const int source = row + shift;
        for (int c = 0; c < screen_columns; ++c)
            moved[row - 1][c] = source >= r.top && source <= r.bottom ? front.shown_row(source)[c] : fill;
    }
    for (int row = r.top; row <= r.bottom; ++row) std::memcpy(front.shown_row(row), moved[row - 1], sizeof moved[0]);
}

enum class ScrollWay { none, single_steps, scroll_lines, delete_insert_lines };

ScrollWay cheapest_scroll_way(int count) {
    const capabilities::Profile& p = profile();
    if (p.index_lines && (count <= longest_single_steps || (!p.scroll_lines && !p.insert_delete_lines)))
        return ScrollWay::single_steps;
    if (p.scroll_lines) return ScrollWay::scroll_lines;
    if (p.insert_delete_lines) return ScrollWay::delete_insert_lines;
    return ScrollWay::none;
}

bool row_is_blank_in(int row, Cell blank) {
    for (int c = 1; c <= screen_columns; ++c)
        if (!(wanted(c, row) == blank)) return false;
    return true;
}

bool row_shows(const Front& front, int row, Cell blank) {
    for (int c = 1; c <= screen_columns; ++c)
        if (!(front.shown_cell(c, row) == blank)) return false;
    return true;
}

} // namespace

void scroll_text_rows(Front& front, const console::TextMove& moved) {
    const Region r = front.region;
    if (!r.set) return;
    int shift = moved.noted ? noted_vertical_shift(front, moved.rows) : 0;
    // Text that did not move up or down needs no search; a note that did not hold may.
    if (shift == 0 && (!moved.noted || moved.rows != 0)) shift = best_vertical_shift(front);
    if (shift == 0) return;
    const int count = shift > 0 ? shift : -shift;
    const ScrollWay way = cheapest_scroll_way(count);
    if (way == ScrollWay::none) return;
    // Past column 80 the new rows' blanks must stay in the default colours.
    const int new_row = shift > 0 ? r.bottom : r.top;
    front.set_pen_for_blanks(front.columns > screen_columns ? console::normal_attribute
                                                            : wanted(screen_columns, new_row).attribute);
    switch (way) {
    case ScrollWay::single_steps:
        front.move_to(1, new_row);
        for (int i = 0; i < count; ++i) output::append_bytes(shift > 0 ? escapes::line_feed : escapes::reverse_index);
        break;
    case ScrollWay::scroll_lines:
        escapes::append_count(shift > 0 ? escapes::final_scroll_up : escapes::final_scroll_down, count);
        break;
    case ScrollWay::delete_insert_lines:
        // From the region's top, a count below the region's height spares its last row anyway.
        front.move_to(1, r.top);
        escapes::append_count(shift > 0 ? escapes::final_delete_lines : escapes::final_insert_lines, count);
        break;
    case ScrollWay::none: break;
    }
    shift_front(front, shift);
}

void blank_region_tail(Front& front) {
    const Region r = front.region;
    if (!r.set || !profile().insert_delete_lines || front.columns > screen_columns) return;
    const Cell blank = wanted(1, r.bottom);
    if (!is_blank(blank) || !erases_in(blank.attribute)) return;
    int first = r.bottom + 1;
    while (first > r.top && row_is_blank_in(first - 1, blank)) --first;
    int to_blank = 0;
    for (int row = first; row <= r.bottom; ++row) to_blank += row_shows(front, row, blank) ? 0 : 1;
    if (to_blank < shortest_blank_tail) return;
    // Where a delete-lines cannot reach the region's bottom, it stops one row short: the old
    // bottom row then moves up to the first row, and the row diff erases it there.
    const int rows = r.bottom - first + 1;
    const int deleted = profile().insert_delete_lines_spare_last_row ? rows - 1 : rows;
    front.move_to(1, first);
    front.set_pen(blank.attribute);
    escapes::append_count(escapes::final_delete_lines, deleted);
    for (int row = first; row <= r.bottom; ++row) {
        const int source = row + deleted;
        for (int c = 1; c <= screen_columns; ++c)
            front.shown_cell(c, row) = source <= r.bottom ? front.shown_cell(c, source) : blank;
    }
}

// Inside the scroll region only (some terminals ignore the shift elsewhere), and only where
// the row ends at the terminal's right margin, which the shift reaches.
void shift_row_sideways(Front& front, int row, const console::TextMove& moved) {
    if (!profile().insert_delete_characters || !front.in_region(row) || front.columns != screen_columns) return;
    // Only text that moved sideways with the view can be shifted into place.
    const int noted = moved.columns;
    if (moved.noted && (noted == 0 || noted > longest_sideways_shift || -noted > longest_sideways_shift)) return;
    if (row_is_uniform(front, row)) return;
    std::uint64_t wanted_keys[screen_columns];
    std::uint64_t shown_keys[screen_columns];
    const Cell* want = wanted_row(row);
    const Cell* shown = front.shown_row(row);
    for (int c = 0; c < screen_columns; ++c) {
        wanted_keys[c] = cell_key(as_shown(want[c]));
        shown_keys[c] = cell_key(shown[c]);
    }
    const int shift =
        !moved.noted ? shift_search::best_shift(wanted_keys, shown_keys, screen_columns, longest_sideways_shift,
                                                sideways_gain_threshold)
        : shift_search::matches(wanted_keys, shown_keys, screen_columns, noted) >
                  shift_search::matches(wanted_keys, shown_keys, screen_columns, 0) + sideways_gain_threshold
            ? noted
            : 0;
    if (shift == 0) return;
    const int count = shift > 0 ? shift : -shift;
    front.set_pen_for_blanks(wanted(shift > 0 ? screen_columns : 1, row).attribute);
    front.move_to(1, row);
    escapes::append_count(shift > 0 ? escapes::final_delete_characters : escapes::final_insert_characters, count);
    Cell after[screen_columns];
    for (int column = 1; column <= screen_columns; ++column) {
        const int source = column + shift;
        after[column - 1] = source >= 1 && source <= screen_columns ? front.shown_cell(source, row) : front.erased_cell();
    }
    std::memcpy(front.shown_row(row), after, sizeof after);
}

} // namespace platform::posix::scrolling
