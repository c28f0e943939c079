#include "render_check.h"

#include <cstring>
#include <sstream>
#include <string_view>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/posix/output.h"
#include "platform/renderer.h"
#include "fuzz_input.h"
#include "pty_session.h"

namespace render_check {
namespace {

namespace console = platform::console;
namespace capabilities = platform::posix::capabilities;
using capabilities::Colours;
using capabilities::Profile;

constexpr int first_text_row = 2;
constexpr int last_text_row = 24;
// RIS: an emulator used before starts again as new.
constexpr std::string_view reset_terminal = "\x1b" "c";

Profile screen_profile() {
    Profile p = capabilities::built_in_xterm();
    p.back_colour_erase = false;
    p.erase_characters = false;
    return p;
}

Profile vt220_profile() {
    Profile p = capabilities::built_in_xterm();
    p.back_colour_erase = false;
    p.colours = Colours::none;
    p.scroll_lines = p.index_lines = false;
    p.column_address = p.row_address = false;
    return p;
}

Profile bare_profile() {
    Profile p;
    p.cursor_address = true;
    p.line_feed_moves_down = true;
    return p;
}

// A terminal whose cursor address is not CUP but HVP, which libvterm reads too, and which
// has no CHA or VPA: every absolute move is the terminal's own string filled in.
Profile own_address_profile() {
    Profile p = capabilities::built_in_xterm();
    p.cursor_address = p.column_address = p.row_address = false;
    capabilities::keep(p.cursor_address_format, "\x1b[%i%p1%d;%p2%df");
    return p;
}

// Terminals that wrap at once at the margin: one with insert mode, one like the ansi entry
// (no bce, ICH only), one with no way to insert, whose bottom right cell stays unpainted.
Profile wraps_at_once_profile() {
    Profile p = capabilities::built_in_xterm();
    p.wrap_pending_at_margin = false;
    p.wraps_at_once = true;
    capabilities::keep(p.enter_insert_mode, "\x1b[4h");
    capabilities::keep(p.exit_insert_mode, "\x1b[4l");
    return p;
}

Profile ansi_profile() {
    Profile p;
    p.wraps_at_once = true;
    p.colours = Colours::sixteen;
    p.cursor_address = p.column_address = p.cursor_forward = p.cursor_back = true;
    p.erase_line = p.erase_display = p.insert_delete_lines = p.index_lines = p.line_feed_moves_down = true;
    p.insert_delete_characters = true;
    capabilities::keep(p.insert_character, "\x1b[1@");
    capabilities::keep(p.reset_attributes, "\x1b[m");
    return p;
}

Profile wraps_at_once_without_insert_profile() {
    Profile p = wraps_at_once_profile();
    p.back_colour_erase = false;
    p.enter_insert_mode = p.exit_insert_mode = capabilities::Text{};
    return p;
}

// Whether the renderer can paint the bottom right cell of a terminal that wraps at once: by
// erasing it, or by inserting the cell before it (a terminal of one column has none).
bool corner_can_be_painted(const Profile& p, console::Cell cell, int column) {
    const bool erasable = (cell.byte == ' ' || cell.byte == 0) && p.erase_line &&
                          (p.back_colour_erase || cell.attribute == console::normal_attribute);
    return erasable || (column > 1 && (!p.enter_insert_mode.empty() || !p.insert_character.empty()));
}

// A CSI sequence in a frame: where it starts and ends, its parameters and final byte.
struct Sequence {
    std::size_t start, end; // end: the final byte
    std::string_view parameters;
    char final_byte;
};

enum class Scan { found, none, cut_off };

// The next CSI sequence from at on.
Scan next_sequence(std::string_view bytes, std::size_t at, Sequence& found) {
    for (std::size_t i = at; i + 1 < bytes.size(); ++i) {
        if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
        if (end == bytes.size()) return Scan::cut_off;
        found = {i, end, bytes.substr(i + 2, end - i - 2), bytes[end]};
        return Scan::found;
    }
    return Scan::none;
}

bool only_digits(std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; }

// A numeric parameter; the default when it is empty or 0.
int parameter_or(std::string_view text, int default_value) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value > 0 ? value : default_value;
}

void note_region(Replay& replay, std::string_view parameters) {
    const std::size_t separator = parameters.find(';');
    const std::string_view top = parameters.substr(0, separator);
    const std::string_view bottom = separator == std::string_view::npos ? "" : parameters.substr(separator + 1);
    if (!only_digits(top) || !only_digits(bottom)) return;
    replay.region_top = parameter_or(top, 1);
    replay.region_bottom = parameter_or(bottom, replay.emulator.rows());
}

// IL or DL as the Linux console carries it out, for the cursor where it is now.
std::string spared_edit(const Replay& replay, const Sequence& edit) {
    const int row = replay.emulator.cursor_row();
    const int count = parameter_or(edit.parameters, 1);
    if (row < replay.region_top || row > replay.region_bottom) return "\x1b[" + std::to_string(count) + edit.final_byte;
    const int most = replay.region_bottom - row;
    if (most < 1) return "";
    return "\x1b[" + std::to_string(count < most ? count : most) + edit.final_byte;
}

// The operations are read from the input bytes.
using Reader = fuzz_input::Input;

// The viewer's kind of screen: bars in 0x30, text rows of letters in 0x1B, the status in 0x3E.
void draw_start(Reader& in) {
    console::reset(true);
    console::set_scrolling_rows(first_text_row, last_text_row);
    console::set_attribute(0x1F);
    console::clear_screen();
    for (int row = 1; row <= console::screen_rows; ++row) {
        const bool bar = row == 1 || row == console::screen_rows;
        console::set_attribute(bar ? 0x30 : 0x1B);
        console::move_cursor(1, row);
        console::clear_to_end_of_line();
        std::string line(static_cast<std::size_t>(bar ? 20 : in.byte() % 80), ' ');
        for (char& c : line) c = static_cast<char>('a' + in.byte() % 26);
        console::write_glyphs(line);
    }
    console::hide_cursor();
}

// Writes a text row of cells, one write for each run of one attribute.
void put_row(int row, const console::Cell* cells) {
    console::move_cursor(1, row);
    for (int c = 0; c < console::screen_columns;) {
        char bytes[console::screen_columns];
        int length = 0;
        const unsigned char attribute = cells[c].attribute;
        while (c < console::screen_columns && cells[c].attribute == attribute) bytes[length++] = static_cast<char>(cells[c++].byte);
        console::set_attribute(attribute);
        console::write_glyphs(std::string_view(bytes, static_cast<std::size_t>(length)));
    }
}

// The view moves as the viewer's keys move it: the text rows by whole rows and columns,
// new cells coming in. The move is noted as the viewer notes it, or not at all, or wrongly.
void move_view(Reader& in) {
    const int rows = in.byte() % 9 - 4;
    const int columns = in.byte() % 4 == 0 ? in.byte() % 21 - 10 : 0;
    console::Cell cells[console::screen_rows + 1][console::screen_columns];
    for (int row = first_text_row; row <= last_text_row; ++row)
        std::memcpy(cells[row], console::row_cells(row), sizeof cells[row]);
    for (int row = first_text_row; row <= last_text_row; ++row) {
        console::Cell moved[console::screen_columns];
        for (int column = 1; column <= console::screen_columns; ++column) {
            const int source_row = row + rows;
            const int source_column = column + columns;
            const bool inside = source_row >= first_text_row && source_row <= last_text_row && source_column >= 1 &&
                                source_column <= console::screen_columns;
            moved[column - 1] = inside ? cells[source_row][source_column - 1] : console::Cell{' ', 0x1B};
        }
        put_row(row, moved);
    }
    switch (in.byte() % 3) {
    case 0: break;
    case 1: console::note_text_moved(rows, columns); break;
    default: console::note_text_moved(rows + 1, columns - 1); break;
    }
}

void shift_row(int row, int shift) {
    console::Cell cells[console::screen_columns];
    std::memcpy(cells, console::row_cells(row), sizeof cells);
    console::Cell moved[console::screen_columns];
    for (int c = 1; c <= console::screen_columns; ++c) {
        const int source = c + shift;
        moved[c - 1] = source >= 1 && source <= console::screen_columns ? cells[source - 1] : console::Cell{'x', 0x1B};
    }
    put_row(row, moved);
}

void write_text_row(Reader& in) {
    const int row = first_text_row + in.byte() % (last_text_row - first_text_row + 1);
    console::set_attribute(0x1B);
    console::move_cursor(1, row);
    console::clear_to_end_of_line();
    std::string line(static_cast<std::size_t>(in.byte() % 80), ' ');
    for (char& c : line) c = static_cast<char>(in.byte());
    console::write_glyphs(line);
}

void apply_operation(Reader& in) {
    switch (in.byte() % 9) {
    case 0: console::set_attribute(static_cast<unsigned char>(in.byte())); break;
    case 1: console::move_cursor(1 + in.byte() % console::screen_columns, 1 + in.byte() % console::screen_rows); break;
    case 2: {
        std::string bytes(static_cast<std::size_t>(in.byte() % 90), ' ');
        for (char& c : bytes) c = static_cast<char>(in.byte());
        console::write_glyphs(bytes);
        break;
    }
    case 3: console::clear_to_end_of_line(); break;
    case 4: move_view(in); break;
    case 5: shift_row(first_text_row + in.byte() % 23, in.byte() % 21 - 10); break;
    case 6: in.byte() & 1 ? console::hide_cursor() : console::restore_cursor(); break;
    case 7: write_text_row(in); break;
    default: break; // a frame
    }
}

// The terminal row a screen row shows on: a short terminal keeps the last row at its bottom.
int terminal_row(int row, Size size) {
    if (size.rows >= console::screen_rows) return row;
    if (row == console::screen_rows) return size.rows;
    return row < size.rows ? row : 0;
}

struct Expected {
    int foreground, background;
    bool blink;
};

Expected colours_of(int attribute, Colours colours) {
    if (attribute == console::normal_attribute || colours == Colours::none) return {-1, -1, false};
    // Without bright colours a bright foreground shows as its dark one (in bold).
    const int foreground = testing_support::ansi_colour_of_pc[attribute & (colours == Colours::sixteen ? 0x0F : 0x07)];
    return {foreground, testing_support::ansi_colour_of_pc[(attribute >> 4) & 7], (attribute & 0x80) != 0};
}

std::string where(int column, int row) {
    return "cell " + std::to_string(column) + "," + std::to_string(row) + ": ";
}

// The buffer's rows as the last frame showed them rightly. A row that neither the buffer
// nor libvterm (its damage report) changed since still shows rightly, so a frame needs
// comparing only where one of them did.
struct Compared {
    bool any = false;
    console::Cell cells[console::screen_rows][console::screen_columns];
};
Compared compared;

bool needs_comparing(const testing_support::Emulator& emulator, int row, int at) {
    return !compared.any || emulator.row_damaged(at) ||
           std::memcmp(compared.cells[row - 1], console::row_cells(row), sizeof compared.cells[0]) != 0;
}

void note_compared(testing_support::Emulator& emulator) {
    for (int row = 1; row <= console::screen_rows; ++row)
        std::memcpy(compared.cells[row - 1], console::row_cells(row), sizeof compared.cells[0]);
    compared.any = true;
    emulator.forget_damage();
}

std::string compare(const testing_support::Emulator& emulator, const Profile& profile, Size size) {
    for (int row = 1; row <= console::screen_rows; ++row) {
        const int at = terminal_row(row, size);
        if (at == 0 || !needs_comparing(emulator, row, at)) continue;
        const console::Cell* cells = console::row_cells(row);
        for (int column = 1; column <= console::screen_columns && column <= size.columns; ++column) {
            const console::Cell cell = cells[column - 1];
            if (profile.wraps_at_once && column == size.columns && at == size.rows && !corner_can_be_painted(profile, cell, column))
                continue;
            const testing_support::ScreenCell shown = emulator.cell(column, at);
            const std::string_view glyph = platform::cp437::glyph(cell.byte);
            if (shown.text != glyph)
                return where(column, row) + "shows '" + shown.text + "', not '" + std::string(glyph) + "'";
            const Expected colours = colours_of(cell.attribute, profile.colours);
            if (shown.background != colours.background)
                return where(column, row) + "background " + std::to_string(shown.background) + ", not " +
                       std::to_string(colours.background);
            if (profile.colours == Colours::sixteen && shown.foreground != colours.foreground)
                return where(column, row) + "foreground " + std::to_string(shown.foreground) + ", not " +
                       std::to_string(colours.foreground);
            if (shown.blink != colours.blink) return where(column, row) + "blink differs";
        }
    }
    const bool visible = !console::cursor_hidden();
    if (!profile.hide_cursor.empty() && emulator.cursor_visible() != visible) return "the cursor's visibility differs";
    const int row = terminal_row(console::cursor_row(), size);
    if (visible && row != 0 && console::cursor_column() <= size.columns &&
        (emulator.cursor_column() != console::cursor_column() || emulator.cursor_row() != row))
        return "the cursor is at " + std::to_string(emulator.cursor_column()) + "," +
               std::to_string(emulator.cursor_row());
    return "";
}

// A larger terminal shows nothing but blanks right of and below the screen. Only output
// that goes wrong writes there, and nothing but a repaint would blank it again, so one
// look at the end of a run finds it.
std::string compare_outside(const testing_support::Emulator& emulator, Size size) {
    for (int row = 1; row <= size.rows; ++row)
        for (int column = row <= console::screen_rows ? console::screen_columns + 1 : 1; column <= size.columns; ++column) {
            const testing_support::ScreenCell shown = emulator.cell(column, row);
            if (shown.text != " " || shown.background != -1) return where(column, row) + "outside the screen is not blank";
        }
    return "";
}

// The CSI sequences of a frame that the profile does not allow: a sequence it lacks, or an
// erase while the colours are not the default on a terminal that does not erase in colour.
std::string forbidden_sequences(std::string_view frame, const Profile& p) {
    bool pen_default = true;
    Sequence found{};
    for (std::size_t at = 0; at < frame.size(); at = found.end + 1) {
        const Scan scan = next_sequence(frame, at, found);
        if (scan == Scan::cut_off) return "a cut-off sequence";
        if (scan == Scan::none) break;
        const std::string_view parameters = found.parameters;
        const char final_byte = found.final_byte;
        const std::string sequence = "ESC [" + std::string(parameters) + final_byte;
        if (final_byte == 'm') pen_default = parameters.empty() || parameters == "0";
        const bool erases = std::string_view("KXJLMST@P").find(final_byte) != std::string_view::npos;
        if (erases && !p.back_colour_erase && !pen_default) return sequence + " while colours are set, without bce";
        const struct {
            char final_byte;
            bool allowed;
        } rules[] = {{'S', p.scroll_lines},  {'T', p.scroll_lines},     {'L', p.insert_delete_lines},
                     {'M', p.insert_delete_lines}, {'@', p.insert_delete_characters},
                     {'P', p.insert_delete_characters}, {'X', p.erase_characters}, {'K', p.erase_line},
                     {'J', p.erase_display}, {'G', p.column_address}, {'d', p.row_address},
                     {'C', p.cursor_forward}, {'D', p.cursor_back}};
        for (const auto& rule : rules)
            if (final_byte == rule.final_byte && !rule.allowed) return sequence + ", which the terminal lacks";
        if (final_byte == 'r' && !parameters.empty() && !p.scroll_region) return sequence + ": no scroll region";
        if (final_byte == 'H' && !p.cursor_address) return sequence + ", not the terminal's own cursor address";
    }
    return "";
}

std::string frame() {
    platform::posix::output::discard();
    platform::renderer::render();
    std::string bytes(platform::posix::output::contents());
    platform::posix::output::discard();
    return bytes;
}

} // namespace

Replay replay_on(testing_support::Emulator& emulator, const Profile& profile) {
    return {emulator, profile.insert_delete_lines_spare_last_row, 1, emulator.rows()};
}

void feed(Replay& replay, std::string_view bytes) {
    std::size_t fed = 0;
    Sequence found{};
    for (std::size_t at = 0; next_sequence(bytes, at, found) == Scan::found; at = found.end + 1) {
        if (found.final_byte == 'r') note_region(replay, found.parameters);
        const bool edits_lines = found.final_byte == 'L' || found.final_byte == 'M';
        if (!replay.spare_last_row || !edits_lines || !only_digits(found.parameters)) continue;
        replay.emulator.feed(std::string(bytes.substr(fed, found.start - fed)));
        replay.emulator.feed(spared_edit(replay, found));
        fed = found.end + 1;
    }
    replay.emulator.feed(std::string(bytes.substr(fed)));
}

Profile linux_console_profile() {
    Profile p = capabilities::built_in_xterm();
    p.scroll_lines = false;
    p.insert_delete_lines_spare_last_row = true;
    p.colours = Colours::bold_bright;
    capabilities::keep(p.enter_full_screen, "");
    capabilities::keep(p.leave_full_screen, "");
    return p;
}

std::vector<Terminal> terminals() {
    return {
        {"xterm", capabilities::built_in_xterm()}, {"screen", screen_profile()},
        {"linux", linux_console_profile()},        {"vt220", vt220_profile()},
        {"bare", bare_profile()},                  {"wraps at once", wraps_at_once_profile()},
        {"ansi", ansi_profile()},                  {"wraps at once, no insert", wraps_at_once_without_insert_profile()},
        {"own address", own_address_profile()},
    };
}

std::vector<Size> sizes() { return {{80, 25}, {80, 24}, {60, 20}, {100, 30}, {1, 1}, {10, 3}, {80, 1}, {500, 200}}; }

std::string run(const Terminal& terminal, Size size, const std::uint8_t* data, std::size_t length) {
    testing_support::Emulator emulator(size.columns, size.rows);
    return run_on(emulator, terminal, data, length);
}

std::string run_on(testing_support::Emulator& emulator, const Terminal& terminal, const std::uint8_t* data,
                   std::size_t length) {
    const Size size{emulator.columns(), emulator.rows()};
    capabilities::use(terminal.profile);
    platform::renderer::assume_size(size.columns, size.rows);
    Reader in{data, length};
    draw_start(in);
    platform::renderer::invalidate();
    emulator.feed(std::string(reset_terminal));
    Replay replay = replay_on(emulator, terminal.profile);
    compared.any = false;
    std::string failure;
    int frames = 0;
    while (failure.empty()) {
        const std::string bytes = frame();
        feed(replay, bytes);
        ++frames;
        failure = forbidden_sequences(bytes, terminal.profile);
        if (failure.empty()) failure = compare(emulator, terminal.profile, size);
        if (failure.empty()) note_compared(emulator);
        if (failure.empty() && !in.more()) failure = compare_outside(emulator, size);
        if (!failure.empty() || !in.more()) break;
        for (int operations = 1 + in.byte() % 8; operations > 0 && in.more(); --operations) apply_operation(in);
    }
    platform::renderer::assume_size(0, 0);
    if (failure.empty()) return "";
    std::ostringstream report;
    report << terminal.name << " at " << size.columns << "x" << size.rows << ", frame " << frames << ": " << failure;
    return report.str();
}

} // namespace render_check
