#include "platform/posix/renderer_front.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/posix/output.h"
#include "platform/posix/escapes.h"
#include "platform/posix/system.h"
#include "platform/posix/terminfo.h"

namespace platform::posix {
namespace {

using console::screen_columns;
using console::screen_rows;
using cursor_moves::Kind;

// Every value a cell's attribute byte can take.
constexpr int attribute_count = 1 << (8 * sizeof(TextAttribute));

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
bool line_feed_scrolls_from(const Front& front, int row) {
    return (front.region.set && row == front.region.bottom) || row >= front.rows;
}

void forget_cursor(Front& front) { front.cursor = {Front::unknown, Front::unknown, false}; }

// The cursor after writing at a terminal column: on, or at the margin with a wrap pending.
void advance_cursor(Front& front, int column, int row) {
    if (column < front.columns) front.cursor = {column + 1, row, false};
    else if (profile().wrap_pending_at_margin) front.cursor = {column, row, true};
    else forget_cursor(front);
}


bool can_insert_a_cell() {
    return !profile().enter_insert_mode.empty() || !profile().insert_character.empty();
}

// The bottom right cell without scrolling, as curses writes it: the cell goes into the column
// before, and the cell that belongs there is inserted in front of it, pushing it to the margin.
void insert_corner_cell(Front& front, int column, int at, Cell corner, Cell before) {
    front.move_to(column - 1, at);
    front.set_pen(corner.attribute);
    output::append_bytes(cp437::glyph(corner.byte));
    front.cursor = {column, at, false};
    front.move_to(column - 1, at);
    if (!profile().enter_insert_mode.empty()) {
        front.set_pen(before.attribute);
        output::append_bytes(profile().enter_insert_mode.view());
        output::append_bytes(cp437::glyph(before.byte));
        output::append_bytes(profile().exit_insert_mode.view());
    } else {
        front.set_pen_for_blanks(before.attribute);
        output::append_bytes(profile().insert_character.view());
        front.set_pen(before.attribute);
        output::append_bytes(cp437::glyph(before.byte));
    }
    front.cursor = {column, at, false};
}

// The region the terminal can scroll: the screen's scrolling rows that it shows.
void choose_region(Front& front) {
    const int first = console::first_scrolling_row();
    const int last = console::last_scrolling_row();
    front.pinned_rows = screen_layout::pinned_rows(first, last);
    front.region = Region{};
    if (first == 0) return;
    int bottom = last;
    while (bottom >= first && front.terminal_row(bottom) == Front::off_terminal) --bottom;
    if (bottom > first) {
        front.region.top = first;
        front.region.bottom = bottom;
    }
}

bool can_set_region(const Front& front) {
    return profile().scroll_region && front.region.top > 0 && front.columns >= screen_columns;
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
bool may_clear_in_colour(const Front& front) {
    return profile().back_colour_erase && front.columns <= screen_columns && front.rows <= screen_rows;
}

cursor_moves::Move cheapest_move(const Front& front, int column, int row) {
    const cursor_moves::Rules rules{line_feed_scrolls_from(front, front.cursor.row), terminal::line_feed_keeps_column(),
                                    own_address_cost(column, row)};
    return cursor_moves::cheapest(front.cursor, column, row, profile(), rules);
}

bool cursor_is_at(const Front& front, int column, int row) {
    return !front.cursor.wrap_pending && front.cursor.column == column && front.cursor.row == row;
}

} // namespace

static_assert(sizeof(Cell) == 2, "cells are compared as memory");

bool shows_cells(const Cell* shown, const Cell* wanted_cells, int count) {
    const std::size_t bytes = sizeof(Cell) * static_cast<std::size_t>(count);
    if (std::memchr(wanted_cells, 0, bytes) == nullptr) return std::memcmp(shown, wanted_cells, bytes) == 0;
    for (int c = 0; c < count; ++c)
        if (!(shown[c] == as_shown(wanted_cells[c]))) return false;
    return true;
}

Cell wanted(int column, int row) { return as_shown(console::cell(column, row)); }

bool erases_in(int attribute) {
    return profile().back_colour_erase || attribute == console::normal_attribute;
}

Cell Front::erased_cell() const {
    return {' ', static_cast<unsigned char>(profile().back_colour_erase && pen != pen::unknown
                                                ? pen
                                                : console::normal_attribute)};
}

bool Front::unwritable_corner(int column, int at) const {
    return profile().wraps_at_once && column == columns && at == rows;
}

void Front::set_pen(int attribute) {
    if (attribute == pen) return;
    output::append_bytes(pen::change(pen, attribute, profile().colours).view());
    pen = attribute;
}

// The blanks' colours where the terminal erases in colour, else the default colours,
// which such a terminal uses.
void Front::set_pen_for_blanks(int attribute) {
    set_pen(profile().back_colour_erase ? attribute : console::normal_attribute);
}

int Front::move_cost(int column, int row) const { return cheapest_move(*this, column, row).cost; }

void Front::move_to(int column, int row) {
    // Most cells of a row follow the one written before: no move to weigh.
    if (cursor_is_at(*this, column, row)) return;
    const cursor_moves::Move move = cheapest_move(*this, column, row);
    const cursor_moves::Cursor from = cursor;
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
    cursor = {column, row, false};
}

void Front::put_cell(int column, int row, Cell c) {
    const int at = terminal_row(row);
    shown_cell(column, row) = c;
    if (unwritable_corner(column, at)) {
        if (is_blank(c) && profile().erase_line && erases_in(c.attribute)) {
            move_to(column, at);
            set_pen(c.attribute);
            escapes::append(escapes::final_erase_line_right);
        } else if (column > 1 && can_insert_a_cell()) {
            insert_corner_cell(*this, column, at, c, as_shown(shown_cell(column - 1, row)));
        }
        return;
    }
    move_to(column, at);
    set_pen(c.attribute);
    output::append_bytes(cp437::glyph(c.byte));
    advance_cursor(*this, column, at);
}

void Front::put_cells(int column, int row, int count) {
    const int at = terminal_row(row);
    const Cell* want = wanted_row(row) + column - 1;
    move_to(column, at);
    set_pen(want[0].attribute);
    char* out = output::room(cp437::longest_glyph * static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) out = cp437::put_glyph(out, want[c].byte);
    output::appended(out);
    std::memcpy(shown_row(row) + column - 1, want, sizeof(Cell) * static_cast<std::size_t>(count));
    advance_cursor(*this, column + count - 1, at);
}

void Front::erase_cells(int column, int row, int count) {
    move_to(column, terminal_row(row));
    set_pen(wanted(column, row).attribute);
    if (column + count - 1 == columns) escapes::append(escapes::final_erase_line_right);
    else escapes::append_count(escapes::final_erase_characters, count);
    for (int c = column; c < column + count; ++c) shown_cell(c, row) = wanted(c, row);
}

void Front::repaint(int terminal_columns, int terminal_rows) {
    columns = terminal_columns;
    rows = terminal_rows;
    if (region.set) output::append_bytes(escapes::reset_scroll_region);
    choose_region(*this);
    output::append_bytes(profile().reset_attributes.view());
    pen = console::normal_attribute;
    // Every repaint sets the region again, for the terminal's size; setting it homes the cursor.
    if (can_set_region(*this)) {
        escapes::append(escapes::final_scroll_region, region.top, region.bottom);
        region.set = true;
    }
    // A terminal with its own cursor address may not know the ANSI home either.
    output::append_bytes(profile().cursor_address ? escapes::cursor_home : own_address(1, 1));
    if (profile().erase_display) {
        const int clear_attribute = may_clear_in_colour(*this) ? commonest_blank_attribute() : console::normal_attribute;
        set_pen(clear_attribute);
        output::append_bytes(escapes::clear_screen_after_home);
        for (auto& row : cells)
            for (auto& c : row) c = {' ', static_cast<unsigned char>(clear_attribute)};
    } else {
        // Nothing is known of what the terminal shows: every cell is written.
        for (auto& row : cells)
            for (auto& c : row) c = {0, 0};
    }
    cursor = {1, 1, false};
    cursor_visible = unknown;
    valid = true;
}

void Front::show_cursor() {
    const bool visible = !console::cursor_hidden();
    if (visible) {
        const int column = console::cursor_column();
        const int row = terminal_row(console::cursor_row());
        if (column <= columns && row != off_terminal) move_to(column, row);
    }
    if (cursor_visible != static_cast<int>(visible))
        output::append_bytes(visible ? profile().show_cursor.view() : profile().hide_cursor.view());
    cursor_visible = visible;
}

} // namespace platform::posix
