#include "platform/renderer.h"

#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/escapes.h"
#include "platform/output.h"
#include "platform/posix/capabilities.h"
#include "platform/posix/cursor_moves.h"
#include "platform/posix/pen.h"
#include "platform/posix/shift_search.h"
#include "platform/posix/terminfo.h"
#include "platform/posix/tty.h"
#include "platform/terminal.h"

namespace platform::renderer {
namespace {

using console::Cell;
using console::screen_columns;
using console::screen_rows;
using cursor_moves::Kind;

constexpr int unknown = -1;
constexpr int hidden = 0; // a screen row the terminal has no room for
// A scroll is used only when it saves more rows than this over repainting.
constexpr int scroll_gain_threshold = 2;
// A row moves sideways by at most this many columns, and only when that saves this many cells.
constexpr int longest_sideways_shift = 10;
constexpr int sideways_gain_threshold = 8;
// Blank runs at least this long are erased rather than written.
constexpr int shortest_erase_mid_row = 10;
constexpr int shortest_erase_row_end = 4;
// Rows that must all become blank before one delete-lines is worth it.
constexpr int shortest_blank_tail = 2;
// Up to this many rows are scrolled with single line feeds or reverse indexes.
constexpr int longest_single_steps = 2;

// What the terminal shows, and what is known of its state. Rows are the screen's,
// cursor positions the terminal's.
struct FrontBuffer {
    Cell cells[screen_rows][screen_columns];
    bool valid = false;            // false: the next flush repaints all
    int columns = screen_columns;  // of the terminal
    int rows = screen_rows;
    cursor_moves::Cursor cursor{unknown, unknown, false};
    int pen = pen::unknown;        // the attribute of the terminal's SGR state
    int cursor_visible = unknown;
    // The scrolling rows that the terminal shows, as set when repainted; 0 when none.
    int region_top = 0;
    int region_bottom = 0;
    bool region_set = false;
    // Screen rows below the scrolling rows, kept at the bottom of a short terminal.
    int pinned_rows = 0;
};

FrontBuffer front;
terminal::Size assumed_size{0, 0};

const capabilities::Profile& profile() { return capabilities::current(); }

// Byte 0 shows as a blank, just as a space does.
Cell shown(Cell c) {
    if (c.byte == 0) c.byte = ' ';
    return c;
}

Cell wanted(int column, int row) { return shown(console::cell(column, row)); }
Cell& shown_cell(int column, int row) { return front.cells[row - 1][column - 1]; }

int visible_columns() { return front.columns < screen_columns ? front.columns : screen_columns; }

// The terminal row a screen row is shown on. On a terminal shorter than the screen the
// rows below the scrolling rows stay at its bottom and the scrolling rows lose their last ones.
int terminal_row(int row) {
    if (front.rows >= screen_rows) return row;
    if (row > screen_rows - front.pinned_rows) {
        const int at = front.rows - (screen_rows - row);
        return at >= 1 ? at : hidden;
    }
    return row <= front.rows - front.pinned_rows ? row : hidden;
}

bool is_blank(Cell c) { return c.byte == ' ' || c.byte == 0; }

// Erasing leaves blanks in the pen's background only where the terminal erases in colour.
bool erases_in(int attribute) {
    return profile().back_colour_erase || attribute == console::normal_attribute;
}

// What the terminal fills cells with when it erases, scrolls or shifts them in.
Cell erased_cell() {
    return {' ', static_cast<unsigned char>(profile().back_colour_erase && front.pen != pen::unknown
                                                ? front.pen
                                                : console::normal_attribute)};
}

void set_pen(int attribute) {
    output::append_bytes(pen::change(front.pen, attribute, profile().colours).view());
    front.pen = attribute;
}

// The pen for an edit that brings in blanks (scroll, insert, delete): the blanks' colours
// where the terminal erases in colour, else the default colours, which such a terminal uses.
void set_pen_for_blanks(int attribute) {
    set_pen(profile().back_colour_erase ? attribute : console::normal_attribute);
}

void append_count_sequence(char final_byte, int count) {
    output::append_sequence(final_byte, count > 1 ? count : -1);
}

// The terminal's own cup filled in, where it is not the ANSI form; empty when it fails.
std::string_view own_address(int column, int row) {
    const capabilities::Text& format = profile().cursor_address_format;
    char stored[capabilities::Text::capacity + 1];
    std::memcpy(stored, format.bytes, format.length);
    stored[format.length] = '\0';
    const char* filled = terminfo::fill(stored, row - 1, column - 1);
    return filled != nullptr ? filled : "";
}

int own_address_cost(int column, int row) {
    return profile().cursor_address ? 0 : static_cast<int>(own_address(column, row).size());
}

// An LF from this terminal row would scroll: the bottom of the region, or of the screen.
bool line_feed_scrolls_from(int row) {
    return (front.region_set && row == front.region_bottom) || row >= front.rows;
}

// Moves the terminal's cursor (terminal coordinates) with the shortest sequence that gets there.
void move_to(int column, int row) {
    const cursor_moves::Rules rules{line_feed_scrolls_from(front.cursor.row), terminal::line_feed_keeps_column(),
                                    own_address_cost(column, row)};
    const cursor_moves::Move move = cursor_moves::cheapest(front.cursor, column, row, profile(), rules);
    const cursor_moves::Cursor from = front.cursor;
    switch (move.kind) {
    case Kind::stay: break;
    case Kind::home: output::append_bytes(escapes::cursor_home); break;
    case Kind::address:
        if (!profile().cursor_address) output::append_bytes(own_address(column, row));
        else if (column > 1) output::append_sequence(escapes::final_cursor_position, row, column);
        else output::append_sequence(escapes::final_cursor_position, row);
        break;
    case Kind::column: append_count_sequence(escapes::final_cursor_column, column); break;
    case Kind::row: append_count_sequence(escapes::final_cursor_row, row); break;
    case Kind::forward: append_count_sequence(escapes::final_cursor_forward, column - from.column); break;
    case Kind::back: append_count_sequence(escapes::final_cursor_back, from.column - column); break;
    case Kind::carriage_return: output::append_bytes(escapes::carriage_return); break;
    case Kind::next_line:
        output::append_bytes(escapes::carriage_return);
        output::append_bytes(escapes::line_feed);
        break;
    case Kind::line_feed: output::append_bytes(escapes::line_feed); break;
    }
    front.cursor = {column, row, false};
}

void forget_cursor() { front.cursor = {unknown, unknown, false}; }

// The cursor after writing at a terminal column: on, or at the margin with a wrap pending.
void advance_cursor(int column, int row) {
    if (column < front.columns) front.cursor = {column + 1, row, false};
    else if (profile().wrap_pending_at_margin) front.cursor = {column, row, true};
    else forget_cursor();
}

// The cell a terminal that wraps at once cannot write without scrolling.
bool is_unwritable_corner(int column, int at) {
    return profile().wraps_at_once && column == front.columns && at == front.rows;
}

void put_cell(int column, int row, Cell c) {
    const int at = terminal_row(row);
    shown_cell(column, row) = c;
    if (is_unwritable_corner(column, at)) {
        if (is_blank(c) && profile().erase_line && erases_in(c.attribute)) {
            move_to(column, at);
            set_pen(c.attribute);
            output::append_sequence(escapes::final_erase_line_right);
        }
        return;
    }
    move_to(column, at);
    set_pen(c.attribute);
    output::append_bytes(cp437::glyph(c.byte));
    advance_cursor(column, at);
}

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
    const bool to_margin = column + count - 1 == front.columns;
    return to_margin ? profile().erase_line : profile().erase_characters;
}

// Blanks count cells from column on with the pen's colours; the cursor stays.
void erase_cells(int column, int row, int count) {
    move_to(column, terminal_row(row));
    set_pen(wanted(column, row).attribute);
    if (column + count - 1 == front.columns) output::append_sequence(escapes::final_erase_line_right);
    else append_count_sequence(escapes::final_erase_characters, count);
    for (int c = column; c < column + count; ++c) shown_cell(c, row) = wanted(c, row);
}

// The cells from column on that already show right, up to the next one that does not.
int unchanged_run(int column, int row, int last) {
    int end = column;
    while (end <= last && shown_cell(end, row) == wanted(end, row)) ++end;
    return end <= last ? end - column : -1; // -1: right to the end of the row
}

// Writing a few right cells again is cheaper than moving the cursor past them.
bool cheaper_to_rewrite(int column, int row, int count) {
    const cursor_moves::Cursor& cursor = front.cursor;
    if (cursor.wrap_pending || cursor.row != terminal_row(row) || cursor.column != column) return false;
    int cost = 0;
    for (int c = column; c < column + count; ++c) {
        const Cell cell = wanted(c, row);
        if (cell.attribute != front.pen) return false;
        cost += static_cast<int>(cp437::glyph(cell.byte).size());
    }
    return cost <= cursor_moves::sequence_length(count);
}

std::uint64_t cell_key(Cell c) { return static_cast<std::uint64_t>(c.byte) << 8 | c.attribute; }

bool in_region(int row) { return front.region_set && row >= front.region_top && row <= front.region_bottom; }

// Moves a text row sideways with the terminal's delete or insert of characters when that
// saves output: inside the scroll region only (some terminals ignore it elsewhere), and only
// where the row ends at the terminal's right margin, which the shift reaches.
// A row whose cells are all alike, as after a clear, looks the same however it is shifted.
bool row_is_uniform(int row) {
    for (int c = 2; c <= screen_columns; ++c)
        if (!(shown_cell(c, row) == shown_cell(1, row))) return false;
    return true;
}

void shift_row_sideways(int row) {
    if (!profile().insert_delete_characters || !in_region(row) || front.columns != screen_columns) return;
    if (row_is_uniform(row)) return;
    std::uint64_t wanted_keys[screen_columns];
    std::uint64_t shown_keys[screen_columns];
    for (int c = 1; c <= screen_columns; ++c) {
        wanted_keys[c - 1] = cell_key(wanted(c, row));
        shown_keys[c - 1] = cell_key(shown_cell(c, row));
    }
    const int shift = shift_search::best_shift(wanted_keys, shown_keys, screen_columns, longest_sideways_shift,
                                               sideways_gain_threshold);
    if (shift == 0) return;
    const int count = shift > 0 ? shift : -shift;
    set_pen_for_blanks(wanted(shift > 0 ? screen_columns : 1, row).attribute);
    move_to(1, row);
    append_count_sequence(shift > 0 ? escapes::final_delete_characters : escapes::final_insert_characters, count);
    Cell moved[screen_columns];
    for (int column = 1; column <= screen_columns; ++column) {
        const int source = column + shift;
        moved[column - 1] = source >= 1 && source <= screen_columns ? shown_cell(source, row) : erased_cell();
    }
    std::memcpy(front.cells[row - 1], moved, sizeof moved);
}

void paint_row(int row) {
    const int last = visible_columns();
    if (row_matches_from(row, 1)) return;
    shift_row_sideways(row);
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

// Row fingerprints, so that trying 44 shifts costs 44 x 23 comparisons of numbers. A
// collision costs only bytes: every row is compared cell by cell when it is painted.
std::uint64_t hash_row(const Cell* cells, bool normalise) {
    std::uint64_t hash = 1469598103934665603ull;
    for (int c = 0; c < screen_columns; ++c)
        hash = (hash ^ cell_key(normalise ? shown(cells[c]) : cells[c])) * 1099511628211ull;
    return hash;
}

int best_vertical_shift() {
    std::uint64_t wanted_rows[screen_rows];
    std::uint64_t shown_rows[screen_rows];
    const int count = front.region_bottom - front.region_top + 1;
    for (int i = 0; i < count; ++i) {
        const int row = front.region_top + i;
        Cell cells[screen_columns];
        for (int c = 1; c <= screen_columns; ++c) cells[c - 1] = console::cell(c, row);
        wanted_rows[i] = hash_row(cells, true);
        shown_rows[i] = hash_row(front.cells[row - 1], false);
    }
    return shift_search::best_shift(wanted_rows, shown_rows, count, count - 1, scroll_gain_threshold);
}

// Moves the region's rows in the front buffer as the terminal just did.
void shift_front(int shift) {
    const Cell fill = erased_cell();
    const int top = front.region_top, bottom = front.region_bottom;
    Cell moved[screen_rows][screen_columns];
    for (int row = top; row <= bottom; ++row) {
        const int source = row + shift;
        for (int c = 0; c < screen_columns; ++c)
            moved[row - 1][c] = source >= top && source <= bottom ? front.cells[source - 1][c] : fill;
    }
    for (int row = top; row <= bottom; ++row) std::memcpy(front.cells[row - 1], moved[row - 1], sizeof moved[0]);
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

// Moves the text rows with the terminal's own scrolling when that saves output.
void scroll_text_rows() {
    if (!front.region_set) return;
    const int shift = best_vertical_shift();
    if (shift == 0) return;
    const int count = shift > 0 ? shift : -shift;
    const ScrollWay way = cheapest_scroll_way(count);
    if (way == ScrollWay::none) return;
    // Past column 80 the new rows' blanks must stay in the default colours.
    const int new_row = shift > 0 ? front.region_bottom : front.region_top;
    set_pen_for_blanks(front.columns > screen_columns ? console::normal_attribute
                                                      : wanted(screen_columns, new_row).attribute);
    switch (way) {
    case ScrollWay::single_steps:
        move_to(1, new_row);
        for (int i = 0; i < count; ++i) output::append_bytes(shift > 0 ? escapes::line_feed : escapes::reverse_index);
        break;
    case ScrollWay::scroll_lines:
        append_count_sequence(shift > 0 ? escapes::final_scroll_up : escapes::final_scroll_down, count);
        break;
    case ScrollWay::delete_insert_lines:
        move_to(1, front.region_top);
        append_count_sequence(shift > 0 ? escapes::final_delete_lines : escapes::final_insert_lines, count);
        break;
    case ScrollWay::none: break;
    }
    shift_front(shift);
}

bool row_is_blank_in(int row, Cell blank) {
    for (int c = 1; c <= screen_columns; ++c)
        if (!(wanted(c, row) == blank)) return false;
    return true;
}

bool row_shows(int row, Cell blank) {
    for (int c = 1; c <= screen_columns; ++c)
        if (!(shown_cell(c, row) == blank)) return false;
    return true;
}

// The rows at the bottom of the region that must all become blank, in one delete-lines:
// the page after End, or the end of a short text.
void blank_region_tail() {
    if (!front.region_set || !profile().insert_delete_lines || front.columns > screen_columns) return;
    const Cell blank = wanted(1, front.region_bottom);
    if (!is_blank(blank) || !erases_in(blank.attribute)) return;
    int first = front.region_bottom + 1;
    while (first > front.region_top && row_is_blank_in(first - 1, blank)) --first;
    int to_blank = 0;
    for (int row = first; row <= front.region_bottom; ++row) to_blank += row_shows(row, blank) ? 0 : 1;
    if (to_blank < shortest_blank_tail) return;
    move_to(1, first);
    set_pen(blank.attribute);
    append_count_sequence(escapes::final_delete_lines, front.region_bottom - first + 1);
    for (int row = first; row <= front.region_bottom; ++row)
        for (int c = 1; c <= screen_columns; ++c) shown_cell(c, row) = blank;
}

// The region the terminal can scroll: the screen's scrolling rows that it shows.
void choose_region() {
    const int first = console::first_scrolling_row();
    const int last = console::last_scrolling_row();
    front.pinned_rows = first > 0 ? screen_rows - last : 0;
    front.region_top = front.region_bottom = 0;
    if (first == 0) return;
    int bottom = last;
    while (bottom >= first && terminal_row(bottom) == hidden) --bottom;
    if (bottom > first) {
        front.region_top = first;
        front.region_bottom = bottom;
    }
}

bool can_set_region() {
    return profile().scroll_region && front.region_top > 0 && front.columns >= screen_columns;
}

// The attribute most blanks of the screen have: clearing in it leaves least to paint.
int commonest_blank_attribute() {
    int counts[256] = {};
    for (int row = 1; row <= screen_rows; ++row)
        for (int c = 1; c <= screen_columns; ++c)
            if (is_blank(wanted(c, row))) ++counts[wanted(c, row).attribute];
    int best = console::normal_attribute;
    for (int a = 0; a < 256; ++a)
        if (counts[a] > counts[best]) best = a;
    return best;
}

// Clearing in a colour also colours what lies outside the screen on a larger terminal.
bool may_clear_in_colour() {
    return profile().back_colour_erase && front.columns <= screen_columns && front.rows <= screen_rows;
}

void repaint_all() {
    if (front.region_set) output::append_bytes(escapes::reset_scroll_region);
    front.region_set = false;
    choose_region();
    output::append_bytes(profile().reset_attributes.view());
    front.pen = console::normal_attribute;
    // The scroll region is set once for the session; it homes the cursor.
    if (can_set_region()) {
        output::append_sequence(escapes::final_scroll_region, front.region_top, front.region_bottom);
        front.region_set = true;
    }
    output::append_bytes(escapes::cursor_home);
    if (profile().erase_display) {
        const int clear_attribute = may_clear_in_colour() ? commonest_blank_attribute() : console::normal_attribute;
        set_pen(clear_attribute);
        output::append_bytes(escapes::clear_screen_after_home);
        for (auto& row : front.cells)
            for (auto& c : row) c = {' ', static_cast<unsigned char>(clear_attribute)};
    } else {
        // Nothing is known of what the terminal shows: every cell is written.
        for (auto& row : front.cells)
            for (auto& c : row) c = {0, 0};
    }
    front.cursor = {1, 1, false};
    front.cursor_visible = unknown;
    front.valid = true;
}

void update_cursor() {
    const bool visible = !console::cursor_hidden();
    if (visible) {
        const int column = console::cursor_column();
        const int row = terminal_row(console::cursor_row());
        if (column <= front.columns && row != hidden) move_to(column, row);
    }
    if (front.cursor_visible != static_cast<int>(visible))
        output::append_bytes(visible ? profile().show_cursor.view() : profile().hide_cursor.view());
    front.cursor_visible = visible;
}

} // namespace

void invalidate() { front.valid = false; }

void assume_size(int columns, int rows) { assumed_size = {columns, rows}; }

void render() {
    if (!front.valid) {
        const terminal::Size size = assumed_size.columns > 0 ? assumed_size : terminal::size();
        front.columns = size.columns;
        front.rows = size.rows;
        repaint_all();
    }
    for (int bells = console::take_bells(); bells > 0; --bells) output::append_bytes(escapes::bell);
    scroll_text_rows();
    blank_region_tail();
    for (int row = 1; row <= screen_rows; ++row)
        if (terminal_row(row) != hidden) paint_row(row);
    update_cursor();
}

std::size_t flush() {
    render();
    return output::flush();
}

} // namespace platform::renderer
