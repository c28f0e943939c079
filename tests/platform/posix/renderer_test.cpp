#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>
#include <string>

#include "platform/console.h"
#include "platform/posix/output.h"
#include "platform/posix/capabilities.h"
#include "platform/renderer.h"
#include "render_check.h"
#include "pty_session.h"
#include "control_sequences.h"

namespace console = platform::console;
namespace renderer = platform::renderer;
namespace output = platform::posix::output;
using testing_support::Emulator;

namespace {

// The bytes the next frame takes.
std::string frame() {
    output::discard();
    renderer::render();
    std::string bytes(output::contents());
    output::discard();
    return bytes;
}

void start_screen() {
    platform::posix::capabilities::use(platform::posix::capabilities::built_in_xterm());
    console::reset(true);
    console::set_scrolling_rows(2, 24);
    renderer::invalidate();
}

// The screen rows a terminal shows from its top: all 25 but the one given (0: none).
std::vector<int> screen_rows_but(int left_out = 0) {
    std::vector<int> rows;
    for (int row = 1; row <= 25; ++row)
        if (row != left_out) rows.push_back(row);
    return rows;
}

// Each terminal row from the top shows the glyphs of the screen row listed for it.
void expect_terminal_shows(const Emulator& emulator, const std::vector<int>& screen_rows, const std::string& when = "") {
    for (std::size_t at = 1; at <= screen_rows.size(); ++at) {
        const int row = screen_rows[at - 1];
        for (int column = 1; column <= 80; ++column) {
            const console::Cell c = console::cell(column, row);
            const std::string glyph = c.byte == 0 || c.byte == ' ' ? " " : std::string(1, static_cast<char>(c.byte));
            ASSERT_EQ(emulator.cell(column, static_cast<int>(at)).text, glyph) << when << ": cell " << column << "," << row;
        }
    }
}

void expect_same_screen(const Emulator& emulator) { expect_terminal_shows(emulator, screen_rows_but()); }

// Text rows as the viewer draws them from a first column: rows 2 to 24 in 0x1B hold the
// given lines (an empty one leaves its row blank), the status field in 0x3E the status
// text, the column when none is given.
void draw_rows(const std::vector<std::string>& lines, int first_column, const std::string& status = "") {
    for (int row = 2; row <= 24; ++row) {
        console::set_attribute(0x1B);
        console::move_cursor(1, row);
        console::clear_to_end_of_line();
        const std::string& line = lines[static_cast<std::size_t>(row - 2)];
        const std::size_t start = static_cast<std::size_t>(first_column - 1);
        console::write_text(start < line.size() ? line.substr(start, 79) : "");
    }
    console::set_attribute(0x3E);
    console::move_cursor(65, 25);
    console::clear_to_end_of_line();
    console::write_text(status.empty() ? "Sp:" + std::to_string(first_column) : status);
}

// A page of numbered lines from first as the viewer draws it, with the title bar in 0x30
// and the line number in the status field.
void draw_lines(int first) {
    console::set_attribute(0x30);
    console::move_cursor(1, 1);
    console::clear_to_end_of_line();
    console::write_text(" title");
    std::vector<std::string> lines;
    for (int i = 0; i < 23; ++i) lines.push_back("line " + std::to_string(first + i) + " with some more text on it");
    draw_rows(lines, 1, "Zl:" + std::to_string(first));
}

} // namespace

// Random changes of the kinds the viewer makes, on every terminal profile and size: each
// frame, replayed in libvterm, shows the cell buffer exactly, with only the profile's sequences.
TEST(Renderer, EveryProfileShowsTheCellBufferExactly) {
    std::mt19937 random(20261221);
    for (const auto& terminal : render_check::terminals())
        for (const auto size : render_check::sizes())
            for (int run = 0; run < 6; ++run) {
                std::vector<std::uint8_t> data(3000);
                for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
                const std::string failure = render_check::run(terminal, size, data.data(), data.size());
                ASSERT_EQ(failure, "") << "run " << run;
            }
    start_screen();
}

TEST(Renderer, ColoursMapToTheAnsiPalette) {
    start_screen();
    const struct {
        unsigned char attribute;
        int foreground, background;
        bool blink;
    } cases[] = {
        {0x1F, 15, 4, false}, {0x30, 0, 6, false}, {0x1B, 14, 4, false}, {0x3E, 11, 6, false},
        {0x41, 4, 1, false},  {0x24, 1, 2, false}, {0x9C, 9, 4, true},   {0x07, -1, -1, false},
    };
    int column = 1;
    for (const auto& c : cases) {
        console::set_attribute(c.attribute);
        console::move_cursor(column++, 3);
        console::write_text("x");
    }
    Emulator emulator;
    emulator.feed(frame());
    column = 1;
    for (const auto& c : cases) {
        const auto cell = emulator.cell(column++, 3);
        EXPECT_EQ(cell.foreground, c.foreground) << std::hex << int(c.attribute);
        EXPECT_EQ(cell.background, c.background) << std::hex << int(c.attribute);
        EXPECT_EQ(cell.blink, c.blink) << std::hex << int(c.attribute);
    }
}

TEST(Renderer, AFlushAfterNoChangeWritesNothing) {
    start_screen();
    draw_lines(1);
    Emulator emulator;
    const std::string first = frame();
    EXPECT_FALSE(first.empty());
    emulator.feed(first);
    EXPECT_EQ(frame(), "");
    draw_lines(1); // the same cells drawn again
    EXPECT_EQ(frame(), "");
    // No cell written, only the cursor moved: the cursor still goes there.
    console::move_cursor(10, 5);
    emulator.feed(frame());
    EXPECT_EQ(emulator.cursor_column(), 10);
    EXPECT_EQ(emulator.cursor_row(), 5);
    expect_same_screen(emulator);
}

TEST(Renderer, OnlyChangedCellsAreSent) {
    start_screen();
    draw_lines(1);
    Emulator emulator;
    emulator.feed(frame());
    console::set_attribute(0x3E);
    console::move_cursor(68, 25);
    console::write_text("7");
    const std::string bytes = frame();
    EXPECT_LE(bytes.size(), 20u) << bytes;
    emulator.feed(bytes);
    EXPECT_EQ(emulator.cell(68, 25).text, "7");
    EXPECT_EQ(emulator.cell(68, 25).foreground, 11);
}

TEST(Renderer, ShiftedTextRowsAreScrolledNotRewritten) {
    start_screen();
    draw_lines(1);
    Emulator emulator;
    emulator.feed(frame());
    int previous = 1;
    for (int first : {2, 3, 2, 1, 6, 4}) {
        const int moved = std::abs(first - previous);
        previous = first;
        draw_lines(first);
        const std::string bytes = frame();
        emulator.feed(bytes);
        expect_same_screen(emulator);
        // The scroll, one new row of about 40 bytes for each row moved, and the status.
        EXPECT_LE(bytes.size(), 60u * moved + 40) << "to line " << first << ": " << bytes;
        for (int row = 2; row <= 24; ++row)
            ASSERT_EQ(emulator.cell(70, row).background, 4) << "row " << row << " line " << first;
    }
    draw_lines(5);
    const std::string one_down = frame();
    emulator.feed(one_down);
    expect_same_screen(emulator);
    // The scroll, the new row of 38 characters, and one status digit.
    EXPECT_LE(one_down.size(), 38u + 30u) << one_down;
}

TEST(Renderer, RowsMovedSidewaysAreShiftedNotRewritten) {
    auto draw_from = [](int first_column) {
        for (int row = 2; row <= 24; ++row) {
            console::set_attribute(0x1B);
            console::move_cursor(1, row);
            console::clear_to_end_of_line();
            std::string line;
            unsigned state = static_cast<unsigned>(row) * 2654435761u; // rows that no vertical shift can match
            for (int i = 0; i < 200; ++i) line += static_cast<char>('a' + (state = state * 1103515245u + 12345u) % 26);
            console::write_text(line.substr(static_cast<std::size_t>(first_column - 1), 79));
        }
    };
    start_screen();
    draw_from(1);
    Emulator emulator;
    emulator.feed(frame());
    int previous = 1;
    for (int first_column : {2, 3, 2, 12, 2, 1, 40}) {
        const int shift = std::abs(first_column - previous);
        previous = first_column;
        draw_from(first_column);
        const std::string bytes = frame();
        emulator.feed(bytes);
        expect_same_screen(emulator);
        for (int row = 2; row <= 24; ++row) {
            ASSERT_EQ(emulator.cell(80, row).background, 4) << row;
            ASSERT_EQ(emulator.cell(79, row).background, 4) << row;
        }
        if (first_column != 40) {
            // Per row: a move, the shift, and only the columns that came into view.
            EXPECT_LE(bytes.size(), 23u * (16 + shift)) << "to column " << first_column << ": " << bytes;
        }
    }
}

TEST(Renderer, GlyphsAndTheCursor) {
    start_screen();
    console::set_attribute(0x1F);
    console::move_cursor(1, 2);
    console::write_text("\x84\xB3\x18\x01\xFA\t");
    Emulator emulator;
    emulator.feed(frame());
    EXPECT_EQ(emulator.row_text(2).substr(0, 16), "ä│↑☺·○");
    EXPECT_TRUE(emulator.cursor_visible());
    EXPECT_EQ(emulator.cursor_column(), 7);
    EXPECT_EQ(emulator.cursor_row(), 2);
    console::hide_cursor();
    emulator.feed(frame());
    EXPECT_FALSE(emulator.cursor_visible());
}

TEST(Renderer, ARepaintFollowsInvalidation) {
    start_screen();
    draw_lines(1);
    Emulator emulator;
    emulator.feed(frame());
    emulator.feed("\x1b[H\x1b[2Jgarbage");
    renderer::invalidate();
    emulator.feed(frame());
    expect_same_screen(emulator);
}

// The Linux console moves at most the rows from the cursor to the region's bottom less one
// with IL and DL, so a delete-lines that is to blank them all leaves one old row behind.
// The replay has the same cap: every page that blanks the lower rows must still show right.
TEST(Renderer, TheLinuxConsoleKeepsNoOldRowWhenTheLowerRowsGoBlank) {
    std::vector<std::string> full, end_page(23), long_and_short;
    for (int i = 0; i < 23; ++i) {
        full.push_back("line " + std::to_string(278 + i) + " with some more text on it");
        long_and_short.push_back(i < 8 ? std::string(120, static_cast<char>('a' + i)) : std::string(9, 's') + std::to_string(i % 10));
    }
    end_page[0] = "line 300 with some more text on it";
    const struct {
        const char* name;
        const std::vector<std::string>& before;
        int before_column;
        const std::vector<std::string>& after;
        int after_column;
        int first_blank_row; // where the delete-lines goes
    } cases[] = {
        {"End from a full page", full, 1, end_page, 1, 3},
        {"ten columns right", long_and_short, 1, long_and_short, 11, 10},
        {"one column right", long_and_short, 10, long_and_short, 11, 10},
    };
    // A terminal of 24 rows has no room for the last text row; its region ends a row higher.
    const struct {
        int rows;
        int region_bottom;
        std::vector<int> shown;
    } terminals[] = {{25, 24, screen_rows_but()}, {24, 23, screen_rows_but(24)}};
    for (const auto& terminal : terminals)
        for (const auto& c : cases) {
            const int rows = terminal.rows;
            const std::string when = std::string(c.name) + " at 80x" + std::to_string(rows);
            start_screen();
            const auto profile = render_check::linux_console_profile();
            platform::posix::capabilities::use(profile);
            renderer::assume_size(80, rows);
            Emulator emulator(80, rows);
            render_check::Replay replay = render_check::replay_on(emulator, profile);
            draw_rows(c.before, c.before_column);
            render_check::feed(replay, frame());
            draw_rows(c.after, c.after_column);
            const std::string bytes = frame();
            // One delete-lines (CSI count M, not the reverse index ESC M) from the first row to
            // blank, of all rows to the region's bottom but the one the console spares.
            std::vector<testing_support::ControlSequence> deletes;
            for (const auto& sequence : testing_support::control_sequences(bytes))
                if (sequence.final_byte == 'M' && sequence.intermediates.empty()) deletes.push_back(sequence);
            ASSERT_EQ(deletes.size(), 1u) << when << ": " << bytes;
            const std::size_t at = bytes.find("\x1b[" + deletes[0].parameters + "M");
            render_check::feed(replay, bytes.substr(0, at));
            EXPECT_EQ(emulator.cursor_row(), c.first_blank_row) << when;
            EXPECT_EQ(deletes[0].parameters, std::to_string(terminal.region_bottom - c.first_blank_row)) << when;
            render_check::feed(replay, bytes.substr(at));
            expect_terminal_shows(emulator, terminal.shown, when);
        }
    renderer::assume_size(0, 0);
    start_screen();
}

// The viewer notes how far the text moved; the renderer tries that move first, checks it
// against the cells, searches when the note does not hold, and shifts rows sideways only
// when the note says the text moved sideways.
TEST(Renderer, ANotedMoveIsTriedFirstAndCheckedAgainstTheCells) {
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        unsigned state = static_cast<unsigned>(i + 1) * 2654435761u; // rows no other shift can match
        while (line.size() < 120) line += static_cast<char>('a' + (state = state * 1103515245u + 12345u) % 26);
        lines.push_back(line);
    }
    const struct {
        const char* name;
        int from_line, from_column, to_line, to_column;
        console::TextMove note;
        std::size_t most_bytes;   // the scroll or the shifts and what they bring in
        bool shifts_sideways;
    } cases[] = {
        {"one down, noted", 0, 1, 1, 1, {true, 1, 0}, 110, false},
        {"one down, noted wrong", 0, 1, 1, 1, {true, 4, 0}, 110, false},
        {"three up, not noted", 3, 1, 0, 1, {false, 0, 0}, 280, false},
        {"one right, noted", 0, 1, 0, 2, {true, 0, 1}, 300, true},
        {"one right, noted as ten", 0, 1, 0, 2, {true, 0, 10}, 23 * 90, false},
        {"one right, noted as no sideways move", 0, 1, 0, 2, {true, 5, 0}, 23 * 90, false},
        {"a new page", 0, 1, 23, 1, {true, 23, 0}, 23 * 90, false},
    };
    for (const auto& c : cases) {
        start_screen();
        Emulator emulator;
        draw_rows(std::vector<std::string>(lines.begin() + c.from_line, lines.begin() + c.from_line + 23), c.from_column);
        emulator.feed(frame());
        draw_rows(std::vector<std::string>(lines.begin() + c.to_line, lines.begin() + c.to_line + 23), c.to_column);
        if (c.note.noted) console::note_text_moved(c.note.rows, c.note.columns);
        const std::string bytes = frame();
        emulator.feed(bytes);
        expect_terminal_shows(emulator, screen_rows_but(), c.name);
        EXPECT_LE(bytes.size(), c.most_bytes) << c.name << ": " << bytes;
        const bool shifted = testing_support::sends(bytes, 'P') || testing_support::sends(bytes, '@');
        EXPECT_EQ(shifted, c.shifts_sideways) << c.name << ": " << bytes;
    }
    start_screen();
}
