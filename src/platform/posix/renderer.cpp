// The renderer's model of the terminal (what it shows, where its cursor and pen are,
// its scroll region) and the frame: a repaint when nothing is known, the terminal's own
// scrolling, then each row's changes, then the cursor.
#include "platform/renderer.h"

#include <cstring>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/posix/escapes.h"
#include "platform/output.h"
#include "platform/posix/capabilities.h"
#include "platform/posix/cursor_moves.h"
#include "platform/posix/pen.h"
#include "platform/posix/renderer_front.h"
#include "platform/posix/renderer_rows.h"
#include "platform/posix/renderer_scroll.h"
#include "platform/posix/terminfo.h"
#include "platform/posix/system.h"
#include "platform/terminal.h"

namespace platform::posix::front {
namespace {

using console::screen_columns;
using console::screen_rows;
using cursor_moves::Kind;

constexpr int unknown = -1;
// Every value a cell's attribute byte can take.
constexpr int attribute_count = 1 << (8 * sizeof(TextAttribute));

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

FrontBuffer state;
terminal::Size assumed_size{0, 0};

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
    return (state.region_set && row == state.region_bottom) || row >= state.rows;
}

void forget_cursor() { state.cursor = {unknown, unknown, false}; }

// The cursor after writing at a terminal column: on, or at the margin with a wrap pending.
void advance_cursor(int column, int row) {
    if (column < state.columns) state.cursor = {column + 1, row, false};
    else if (profile().wrap_pending_at_margin) state.cursor = {column, row, true};
    else forget_cursor();
}

// The cell a terminal that wraps at once cannot write without scrolling.
bool is_unwritable_corner(int column, int at) {
    return profile().wraps_at_once && column == state.columns && at == state.rows;
}

bool can_insert_a_cell() {
    return !profile().enter_insert_mode.empty() || !profile().insert_character.empty();
}

// The bottom right cell without scrolling, as curses writes it: the cell goes into the column
// before, and the cell that belongs there is inserted in front of it, pushing it to the margin.
void insert_corner_cell(int column, int at, Cell corner, Cell before) {
    move_to(column - 1, at);
    set_pen(corner.attribute);
    output::append_bytes(cp437::glyph(corner.byte));
    state.cursor = {column, at, false};
    move_to(column - 1, at);
    if (!profile().enter_insert_mode.empty()) {
        set_pen(before.attribute);
        output::append_bytes(profile().enter_insert_mode.view());
        output::append_bytes(cp437::glyph(before.byte));
        output::append_bytes(profile().exit_insert_mode.view());
    } else {
        set_pen_for_blanks(before.attribute);
        output::append_bytes(profile().insert_character.view());
        set_pen(before.attribute);
        output::append_bytes(cp437::glyph(before.byte));
    }
    state.cursor = {column, at, false};
}

// The region the terminal can scroll: the screen's scrolling rows that it shows.
void choose_region() {
    const int first = console::first_scrolling_row();
    const int last = console::last_scrolling_row();
    state.pinned_rows = screen_layout::pinned_rows(first, last);
    state.region_top = state.region_bottom = 0;
    if (first == 0) return;
    int bottom = last;
    while (bottom >= first && terminal_row(bottom) == off_terminal) --bottom;
    if (bottom > first) {
        state.region_top = first;
        state.region_bottom = bottom;
    }
}

bool can_set_region() {
    return profile().scroll_region && state.region_top > 0 && state.columns >= screen_columns;
}

// The attribute most blanks of the screen have: clearing in it leaves least to paint.
int commonest_blank_attribute() {
    int counts[attribute_count] = {};
    for (int row = 1; row <= screen_rows; ++row)
        for (int c = 1; c <= screen_columns; ++c)
            if (is_blank(wanted(c, row))) ++counts[wanted(c, row).attribute];
    int best = console::normal_attribute;
    for (int a = 0; a < attribute_count; ++a)
        if (counts[a] > counts[best]) best = a;
    return best;
}

// Clearing in a colour also colours what lies outside the screen on a larger terminal.
bool may_clear_in_colour() {
    return profile().back_colour_erase && state.columns <= screen_columns && state.rows <= screen_rows;
}

void repaint_all() {
    if (state.region_set) output::append_bytes(escapes::reset_scroll_region);
    state.region_set = false;
    choose_region();
    output::append_bytes(profile().reset_attributes.view());
    state.pen = console::normal_attribute;
    // Every repaint sets the region again, for the terminal's size; setting it homes the cursor.
    if (can_set_region()) {
        escapes::append(escapes::final_scroll_region, state.region_top, state.region_bottom);
        state.region_set = true;
    }
    // A terminal with its own cursor address may not know the ANSI home either.
    output::append_bytes(profile().cursor_address ? escapes::cursor_home : own_address(1, 1));
    if (profile().erase_display) {
        const int clear_attribute = may_clear_in_colour() ? commonest_blank_attribute() : console::normal_attribute;
        set_pen(clear_attribute);
        output::append_bytes(escapes::clear_screen_after_home);
        for (auto& row : state.cells)
            for (auto& c : row) c = {' ', static_cast<unsigned char>(clear_attribute)};
    } else {
        // Nothing is known of what the terminal shows: every cell is written.
        for (auto& row : state.cells)
            for (auto& c : row) c = {0, 0};
    }
    state.cursor = {1, 1, false};
    state.cursor_visible = unknown;
    state.valid = true;
}

void update_cursor() {
    const bool visible = !console::cursor_hidden();
    if (visible) {
        const int column = console::cursor_column();
        const int row = terminal_row(console::cursor_row());
        if (column <= state.columns && row != off_terminal) move_to(column, row);
    }
    if (state.cursor_visible != static_cast<int>(visible))
        output::append_bytes(visible ? profile().show_cursor.view() : profile().hide_cursor.view());
    state.cursor_visible = visible;
}

} // namespace

const capabilities::Profile& profile() { return capabilities::current(); }

static_assert(sizeof(Cell) == 2, "cells are compared as memory");

bool shows_cells(const Cell* shown, const Cell* wanted_cells, int count) {
    const std::size_t bytes = sizeof(Cell) * static_cast<std::size_t>(count);
    if (std::memchr(wanted_cells, 0, bytes) == nullptr) return std::memcmp(shown, wanted_cells, bytes) == 0;
    for (int c = 0; c < count; ++c)
        if (!(shown[c] == as_shown(wanted_cells[c]))) return false;
    return true;
}

Cell wanted(int column, int row) { return as_shown(console::cell(column, row)); }
const Cell* wanted_row(int row) { return console::row_cells(row); }
Cell& shown_cell(int column, int row) { return state.cells[row - 1][column - 1]; }
Cell* shown_row(int row) { return state.cells[row - 1]; }

int terminal_columns() { return state.columns; }
int terminal_rows() { return state.rows; }
int visible_columns() { return screen_layout::shown_columns(state.columns); }

int terminal_row(int row) { return screen_layout::window_row(row, state.rows, state.pinned_rows); }

Region region() { return {state.region_top, state.region_bottom, state.region_set}; }

bool in_region(int row) { return state.region_set && row >= state.region_top && row <= state.region_bottom; }

bool erases_in(int attribute) {
    return profile().back_colour_erase || attribute == console::normal_attribute;
}

Cell erased_cell() {
    return {' ', static_cast<unsigned char>(profile().back_colour_erase && state.pen != pen::unknown
                                                ? state.pen
                                                : console::normal_attribute)};
}

int pen() { return state.pen; }

void set_pen(int attribute) {
    if (attribute == state.pen) return;
    output::append_bytes(pen::change(state.pen, attribute, profile().colours).view());
    state.pen = attribute;
}

// The blanks' colours where the terminal erases in colour, else the default colours,
// which such a terminal uses.
void set_pen_for_blanks(int attribute) {
    set_pen(profile().back_colour_erase ? attribute : console::normal_attribute);
}

const cursor_moves::Cursor& cursor() { return state.cursor; }

cursor_moves::Move cheapest_move(int column, int row) {
    const cursor_moves::Rules rules{line_feed_scrolls_from(state.cursor.row), terminal::line_feed_keeps_column(),
                                    own_address_cost(column, row)};
    return cursor_moves::cheapest(state.cursor, column, row, profile(), rules);
}

int move_cost(int column, int row) { return cheapest_move(column, row).cost; }

bool cursor_is_at(int column, int row) {
    return !state.cursor.wrap_pending && state.cursor.column == column && state.cursor.row == row;
}

void move_to(int column, int row) {
    // Most cells of a row follow the one written before: no move to weigh.
    if (cursor_is_at(column, row)) return;
    const cursor_moves::Move move = cheapest_move(column, row);
    const cursor_moves::Cursor from = state.cursor;
    switch (move.kind) {
    case Kind::stay: break;
    case Kind::home: output::append_bytes(escapes::cursor_home); break;
    case Kind::address:
        if (!profile().cursor_address) output::append_bytes(own_address(column, row));
        else if (column > 1) escapes::append(escapes::final_cursor_position, row, column);
        else escapes::append(escapes::final_cursor_position, row);
        break;
    case Kind::column: escapes::append_count(escapes::final_cursor_column, column); break;
    case Kind::row: escapes::append_count(escapes::final_cursor_row, row); break;
    case Kind::forward: escapes::append_count(escapes::final_cursor_forward, column - from.column); break;
    case Kind::back: escapes::append_count(escapes::final_cursor_back, from.column - column); break;
    case Kind::carriage_return: output::append_bytes(escapes::carriage_return); break;
    case Kind::next_line:
        output::append_bytes(escapes::carriage_return);
        output::append_bytes(escapes::line_feed);
        break;
    case Kind::line_feed: output::append_bytes(escapes::line_feed); break;
    }
    state.cursor = {column, row, false};
}

void put_cell(int column, int row, Cell c) {
    const int at = terminal_row(row);
    shown_cell(column, row) = c;
    if (is_unwritable_corner(column, at)) {
        if (is_blank(c) && profile().erase_line && erases_in(c.attribute)) {
            move_to(column, at);
            set_pen(c.attribute);
            escapes::append(escapes::final_erase_line_right);
        } else if (column > 1 && can_insert_a_cell()) {
            insert_corner_cell(column, at, c, as_shown(shown_cell(column - 1, row)));
        }
        return;
    }
    move_to(column, at);
    set_pen(c.attribute);
    output::append_bytes(cp437::glyph(c.byte));
    advance_cursor(column, at);
}

void erase_cells(int column, int row, int count) {
    move_to(column, terminal_row(row));
    set_pen(wanted(column, row).attribute);
    if (column + count - 1 == state.columns) escapes::append(escapes::final_erase_line_right);
    else escapes::append_count(escapes::final_erase_characters, count);
    for (int c = column; c < column + count; ++c) shown_cell(c, row) = wanted(c, row);
}

} // namespace platform::posix::front

namespace platform::renderer {

void invalidate() { posix::front::state.valid = false; }

void assume_size(int columns, int rows) { posix::front::assumed_size = {columns, rows}; }

void render() {
    posix::front::FrontBuffer& model = posix::front::state;
    // A repainted terminal shows one cell everywhere: no scroll or shift of it can save output.
    const bool repainted = !model.valid;
    if (repainted) {
        const terminal::Size size = posix::front::assumed_size.columns > 0 ? posix::front::assumed_size : terminal::size();
        model.columns = size.columns;
        model.rows = size.rows;
        posix::front::repaint_all();
    }
    for (int bells = console::take_bells(); bells > 0; --bells) output::append_bytes(posix::escapes::bell);
    const console::TextMove moved = console::take_text_move();
    // The last frame left every row right: with no cell written since, only the cursor may change.
    if (!console::take_cell_changes() && !moved.noted && !repainted) {
        posix::front::update_cursor();
        return;
    }
    if (!repainted) posix::scrolling::scroll_text_rows(moved);
    posix::scrolling::blank_region_tail();
    for (int row = 1; row <= console::screen_rows; ++row) {
        if (posix::front::terminal_row(row) == posix::front::off_terminal || posix::row_diff::row_is_right(row)) continue;
        if (!repainted) posix::scrolling::shift_row_sideways(row, moved);
        posix::row_diff::paint_row(row);
    }
    posix::front::update_cursor();
}

std::size_t flush() {
    render();
    return output::flush();
}

} // namespace platform::renderer
