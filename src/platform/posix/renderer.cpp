#include "platform/renderer.h"

#include <cstdint>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/escapes.h"
#include "platform/output.h"
#include "platform/terminal.h"
#include "platform/posix/tty.h"

namespace platform::renderer {
namespace {

using console::Cell;
using console::screen_columns;
using console::screen_rows;

constexpr int unknown = -1;
// A scroll is used only when it saves more rows than this over repainting.
constexpr int scroll_gain_threshold = 2;
// A row moves sideways by at most this many columns, and only when that saves this many cells.
constexpr int longest_sideways_shift = 10;
constexpr int longest_sideways_gain = 8;
// Blank runs at least this long are erased with ECH rather than written.
constexpr int shortest_erase_mid_row = 10;
constexpr int shortest_erase_row_end = 4;

// What the terminal shows, and what is known of its state.
struct FrontBuffer {
    Cell front[screen_rows][screen_columns]; // what the terminal shows
    bool valid = false;                      // false: the next flush repaints all
    int columns = screen_columns;            // of the terminal
    int rows = screen_rows;
    int cursor_column = unknown;             // the terminal's cursor, unknown after a wrap
    int cursor_row = unknown;
    int pen = unknown;                       // the attribute of the terminal's SGR state
    int cursor_visible = unknown;
    bool region_set = false;
    int region_top = 0;                      // the scrolling rows, as set when repainted
    int region_bottom = 0;
};

FrontBuffer term;

// Byte 0 shows as a blank, just as a space does.
Cell shown(Cell c) {
    if (c.byte == 0) c.byte = ' ';
    return c;
}

Cell wanted(int column, int row) { return shown(console::cell(column, row)); }

int visible_columns() { return term.columns < screen_columns ? term.columns : screen_columns; }
int visible_rows() { return term.rows < screen_rows ? term.rows : screen_rows; }

int digits(int value) {
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// PC colour bits are blue, green, red; ANSI's are red, green, blue.
int ansi_colour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

int foreground_code(int attribute) {
    const int fg = attribute & 0x0F;
    return (fg & 8 ? escapes::sgr_bright_foreground : escapes::sgr_foreground) + ansi_colour(fg & 7);
}

int background_code(int attribute) { return escapes::sgr_background + ansi_colour((attribute >> 4) & 7); }

bool blinking(int attribute) { return (attribute & 0x80) != 0; }

// Attribute 0x07 is the terminal's own default colours.
void set_pen(int attribute) {
    if (attribute == term.pen) return;
    if (attribute == console::normal_attribute) {
        output::append(escapes::reset_attributes);
        term.pen = attribute;
        return;
    }
    const bool from_default = term.pen == unknown || term.pen == console::normal_attribute;
    output::append(escapes::control_sequence);
    bool first = true;
    auto parameter = [&first](int value) {
        if (!first) output::append_char(';');
        output::append_number(value);
        first = false;
    };
    if (term.pen == unknown) parameter(escapes::sgr_reset);
    if (from_default || foreground_code(attribute) != foreground_code(term.pen)) parameter(foreground_code(attribute));
    if (from_default || background_code(attribute) != background_code(term.pen)) parameter(background_code(attribute));
    if (blinking(attribute) && (from_default || !blinking(term.pen))) parameter(escapes::sgr_blink);
    if (!blinking(attribute) && !from_default && blinking(term.pen)) parameter(escapes::sgr_no_blink);
    output::append_char(escapes::final_graphic_rendition);
    term.pen = attribute;
}

// CSI and a final byte.
constexpr int bare_sequence_length = 3;

// The length of CSI first;second final, where a first of 1 is left out as the default.
int sequence_length(int first, int second) {
    return bare_sequence_length + (first > 1 ? digits(first) : 0) + (second >= 0 ? 1 + digits(second) : 0);
}

// Moves the terminal's cursor with the shortest sequence that gets there.
void move_to(int column, int row) {
    if (term.cursor_row == row && term.cursor_column == column) return;
    const bool known = term.cursor_row != unknown;
    // LF must not be used where it would scroll the region.
    const bool line_feed_safe = known && row == term.cursor_row + 1 && row <= term.rows &&
                                !(term.region_set && term.cursor_row == term.region_bottom);
    const int absolute = row == 1 && column == 1 ? bare_sequence_length
                                                 : bare_sequence_length + digits(row) + (column > 1 ? 1 + digits(column) : 0);
    int best = absolute;
    enum { use_absolute, use_column, use_forward, use_back, use_return, use_next_line, use_line_feed, use_row } how =
        use_absolute;
    if (known && row == term.cursor_row) {
        if (column == 1) {
            best = 1;
            how = use_return;
        } else if (column > term.cursor_column && sequence_length(column - term.cursor_column, -1) < best) {
            best = sequence_length(column - term.cursor_column, -1);
            how = use_forward;
        } else if (column < term.cursor_column && sequence_length(term.cursor_column - column, -1) < best) {
            best = sequence_length(term.cursor_column - column, -1);
            how = use_back;
        }
        if (bare_sequence_length + digits(column) < best) {
            best = bare_sequence_length + digits(column);
            how = use_column;
        }
    } else if (known && column == term.cursor_column && bare_sequence_length + digits(row) < best) {
        best = bare_sequence_length + digits(row);
        how = use_row;
    }
    if (line_feed_safe && column == term.cursor_column && 1 < best && terminal::line_feed_keeps_column()) {
        best = 1;
        how = use_line_feed; // raw output: LF moves down and keeps the column
    }
    if (line_feed_safe && column == 1 && 2 < best) how = use_next_line;
    switch (how) {
    case use_absolute:
        if (row == 1 && column == 1) output::append(escapes::cursor_home);
        else output::append_sequence(escapes::final_cursor_position, row, column > 1 ? column : -1);
        break;
    case use_column: output::append_sequence(escapes::final_cursor_column, column); break;
    case use_forward: {
        const int count = column - term.cursor_column;
        output::append_sequence(escapes::final_cursor_forward, count > 1 ? count : -1);
        break;
    }
    case use_back: {
        const int count = term.cursor_column - column;
        output::append_sequence(escapes::final_cursor_back, count > 1 ? count : -1);
        break;
    }
    case use_return: output::append(escapes::carriage_return); break;
    case use_next_line:
        output::append(escapes::carriage_return);
        output::append(escapes::line_feed);
        break;
    case use_line_feed: output::append(escapes::line_feed); break;
    case use_row: output::append_sequence(escapes::final_cursor_row, row); break;
    }
    term.cursor_column = column;
    term.cursor_row = row;
}

void put_cell(int column, int row, Cell c) {
    set_pen(c.attribute);
    output::append(cp437::glyph(c.byte));
    term.front[row - 1][column - 1] = c;
    // Writing the terminal's last column leaves a pending wrap: the position is unknown.
    if (column >= term.columns) term.cursor_column = term.cursor_row = unknown;
    else term.cursor_column = column + 1;
}

bool is_blank(Cell c) { return c.byte == ' ' || c.byte == 0; }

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
        if (!(term.front[row - 1][c - 1] == wanted(c, row))) return false;
    return true;
}

// Blanks count cells from column on with the pen's colours; the cursor stays.
void erase_cells(int column, int row, int count) {
    set_pen(wanted(column, row).attribute);
    move_to(column, row);
    const bool to_margin = column + count - 1 == term.columns;
    if (to_margin) output::append_sequence(escapes::final_erase_line_right);
    else output::append_sequence(escapes::final_erase_characters, count > 1 ? count : -1);
    for (int c = column; c < column + count; ++c) term.front[row - 1][c - 1] = wanted(c, row);
}

// The cells from column on that already show right, up to the next one that does not.
int unchanged_run(int column, int row, int last) {
    int end = column;
    while (end <= last && term.front[row - 1][end - 1] == wanted(end, row)) ++end;
    return end <= last ? end - column : -1; // -1: right to the end of the row
}

// Writing a few right cells again is cheaper than moving the cursor past them.
bool cheaper_to_rewrite(int column, int row, int count) {
    if (term.cursor_row != row || term.cursor_column != column) return false;
    int cost = 0;
    for (int c = column; c < column + count; ++c) {
        const Cell cell = wanted(c, row);
        if (cell.attribute != term.pen) return false;
        cost += static_cast<int>(cp437::glyph(cell.byte).size());
    }
    return cost <= sequence_length(count, -1);
}

// How many cells of the row would already be right after moving the shown ones left by shift.
int matches_after_sideways_shift(int row, int shift) {
    int matches = 0;
    for (int column = 1; column <= screen_columns; ++column) {
        const int source = column + shift;
        if (source >= 1 && source <= screen_columns && term.front[row - 1][source - 1] == wanted(column, row)) ++matches;
    }
    return matches;
}

// Moves a row sideways with the terminal's delete or insert of characters when that saves
// output. Only where the row ends at the terminal's right margin, which the shift reaches.
void shift_row_sideways(int row) {
    if (term.columns != screen_columns) return;
    int best = 0;
    int best_matches = matches_after_sideways_shift(row, 0) + longest_sideways_gain;
    for (int shift = -longest_sideways_shift; shift <= longest_sideways_shift; ++shift) {
        if (shift == 0) continue;
        const int matches = matches_after_sideways_shift(row, shift);
        if (matches > best_matches) {
            best = shift;
            best_matches = matches;
        }
    }
    if (best == 0) return;
    const int count = best > 0 ? best : -best;
    // The cells moved in are blanked in the pen's background.
    set_pen(wanted(best > 0 ? screen_columns : 1, row).attribute);
    move_to(1, row);
    output::append_sequence(best > 0 ? escapes::final_delete_characters : escapes::final_insert_characters,
                            count > 1 ? count : -1);
    Cell shifted[screen_columns];
    for (int column = 1; column <= screen_columns; ++column) {
        const int source = column + best;
        shifted[column - 1] = source >= 1 && source <= screen_columns ? term.front[row - 1][source - 1]
                                                                      : Cell{' ', static_cast<unsigned char>(term.pen)};
    }
    for (int column = 0; column < screen_columns; ++column) term.front[row - 1][column] = shifted[column];
}

void paint_row(int row) {
    const int last = visible_columns();
    if (row_matches_from(row, 1)) return;
    shift_row_sideways(row);
    int column = 1;
    while (column <= last) {
        if (term.front[row - 1][column - 1] == wanted(column, row)) {
            const int unchanged = unchanged_run(column, row, last);
            if (unchanged < 0) return;
            if (cheaper_to_rewrite(column, row, unchanged)) {
                for (int c = column; c < column + unchanged; ++c) put_cell(c, row, wanted(c, row));
            }
            column += unchanged;
            continue;
        }
        const int blanks = blank_run(column, row, last);
        // A blank run needs no cursor move after it when the rest of the row is right already.
        const bool ends_row = row_matches_from(row, column + blanks);
        if (blanks >= (ends_row ? shortest_erase_row_end : shortest_erase_mid_row)) {
            erase_cells(column, row, blanks);
            column += blanks;
            continue;
        }
        move_to(column, row);
        put_cell(column, row, wanted(column, row));
        ++column;
    }
}

bool rows_equal(int back_row, int front_row) {
    for (int c = 1; c <= screen_columns; ++c)
        if (!(term.front[front_row - 1][c - 1] == wanted(c, back_row))) return false;
    return true;
}

// Row fingerprints, so that trying 44 shifts costs 44 x 23 comparisons of numbers.
struct RowHashes {
    std::uint64_t back[screen_rows + 1];
    std::uint64_t front[screen_rows + 1];
};

std::uint64_t hash_cells(const Cell* cells, bool normalise) {
    std::uint64_t hash = 1469598103934665603ull;
    for (int c = 0; c < screen_columns; ++c) {
        const Cell cell = normalise ? shown(cells[c]) : cells[c];
        hash = (hash ^ (static_cast<std::uint64_t>(cell.byte) << 8 | cell.attribute)) * 1099511628211ull;
    }
    return hash;
}

RowHashes hashes;

void hash_rows() {
    for (int row = term.region_top; row <= term.region_bottom; ++row) {
        Cell cells[screen_columns];
        for (int c = 1; c <= screen_columns; ++c) cells[c - 1] = console::cell(c, row);
        hashes.back[row] = hash_cells(cells, true);
        hashes.front[row] = hash_cells(term.front[row - 1], false);
    }
}

// How many text rows would already be right after shifting the shown rows up by shift.
int matches_after_shift(int shift) {
    int matches = 0;
    for (int row = term.region_top; row <= term.region_bottom; ++row) {
        const int source = row + shift;
        if (source >= term.region_top && source <= term.region_bottom && hashes.back[row] == hashes.front[source] &&
            rows_equal(row, source))
            ++matches;
    }
    return matches;
}

int best_shift() {
    hash_rows();
    int best = 0;
    int best_matches = matches_after_shift(0) + scroll_gain_threshold;
    const int longest_scroll = term.region_bottom - term.region_top;
    for (int shift = -longest_scroll; shift <= longest_scroll; ++shift) {
        if (shift == 0) continue;
        const int matches = matches_after_shift(shift);
        if (matches > best_matches) {
            best = shift;
            best_matches = matches;
        }
    }
    return best;
}

void shift_front(int shift, Cell fill) {
    if (shift > 0) {
        for (int row = term.region_top; row <= term.region_bottom; ++row)
            for (int c = 0; c < screen_columns; ++c)
                term.front[row - 1][c] = row + shift <= term.region_bottom ? term.front[row + shift - 1][c] : fill;
    } else {
        for (int row = term.region_bottom; row >= term.region_top; --row)
            for (int c = 0; c < screen_columns; ++c)
                term.front[row - 1][c] = row + shift >= term.region_top ? term.front[row + shift - 1][c] : fill;
    }
}

bool can_scroll() {
    return term.region_top > 0 && term.rows >= screen_rows && term.columns >= screen_columns;
}

// Moves the text rows with the terminal's own scrolling when that saves output.
void scroll_text_rows() {
    if (!term.region_set) return;
    const int shift = best_shift();
    if (shift == 0) return;
    // New rows are blanked in the pen's background; past column 80 that must stay default.
    const int new_row = shift > 0 ? term.region_bottom : term.region_top;
    set_pen(term.columns > screen_columns ? console::normal_attribute : wanted(screen_columns, new_row).attribute);
    const int count = shift > 0 ? shift : -shift;
    move_to(1, new_row);
    if (count <= 2) {
        for (int i = 0; i < count; ++i) output::append(shift > 0 ? escapes::line_feed : escapes::reverse_index);
    } else {
        output::append_sequence(shift > 0 ? escapes::final_scroll_up : escapes::final_scroll_down, count);
    }
    shift_front(shift, {' ', static_cast<unsigned char>(term.pen)});
}

void repaint_all() {
    if (term.region_set) output::append(escapes::reset_scroll_region);
    term.region_set = false;
    term.pen = unknown;
    term.region_top = console::first_scrolling_row();
    term.region_bottom = console::last_scrolling_row();
    set_pen(console::normal_attribute);
    // The scroll region is set once for the session; it homes the cursor.
    if (can_scroll()) {
        output::append_sequence(escapes::final_scroll_region, term.region_top, term.region_bottom);
        term.region_set = true;
    } else {
        output::append(escapes::cursor_home);
    }
    output::append(escapes::clear_screen);
    for (auto& row : term.front)
        for (auto& c : row) c = {' ', console::normal_attribute};
    term.cursor_column = term.cursor_row = 1;
    term.cursor_visible = unknown;
    term.valid = true;
}

void update_cursor() {
    const bool visible = !console::cursor_hidden();
    if (visible) {
        const int column = console::cursor_column();
        const int row = console::cursor_row();
        if (column <= term.columns && row <= term.rows) move_to(column, row);
    }
    if (term.cursor_visible != static_cast<int>(visible))
        output::append(visible ? escapes::show_cursor : escapes::hide_cursor);
    term.cursor_visible = visible;
}

} // namespace

void invalidate() { term.valid = false; }

void render() {
    if (!term.valid) {
        const terminal::Size size = terminal::size();
        term.columns = size.columns;
        term.rows = size.rows;
        repaint_all();
    }
    for (int bells = console::take_bells(); bells > 0; --bells) output::append(escapes::bell);
    scroll_text_rows();
    for (int row = 1; row <= visible_rows(); ++row) paint_row(row);
    update_cursor();
}

std::size_t flush() {
    render();
    return output::flush();
}

} // namespace platform::renderer
