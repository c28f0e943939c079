/*
 * Paints the fixed parts of the full screen, the two bars and the title, and supplies the
 * positioned writes they are built from. Each helper sets the attribute and moves the cursor
 * before it writes, so no helper relies on what an earlier one left behind. Some blank the rest of
 * the row first and others clear nothing, which decides the order of calls in draw_frame.
 */
#include "viewer/frame.h"

#include <cstring>

#include "platform/console.h"
#include "platform/files.h"

namespace viewer {
namespace {

namespace console = platform::console;

constexpr std::string_view maker_label = " KORNBLUM TOOLS";
constexpr std::string_view freeware = "FREEWARE";
// ESC, the arrows up, down, right, left, Bild with up and down, Pos1/Ende: 0xB3 is the bar.
constexpr std::string_view key_help = " ESC \xB3 \x18\x19\x1A\x1B \xB3 Bild\x18\x19 \xB3 Pos1/Ende";
// A \x escape takes in all hex digits that follow it, so the count confirms that each one here
// stands for a single byte.
static_assert(key_help.size() == 32);

// The console takes column before row, the reverse of the helpers here. The cursor stays at the
// cleared position, where the callers then write.
void clear_from(int row, int column, TextAttribute attribute) {
    console::set_attribute(attribute);
    console::move_cursor(column, row);
    console::clear_to_end_of_line();
}

} // namespace

void write_at(std::string_view text, int row, int column, TextAttribute attribute) {
    clear_from(row, column, attribute);
    console::write_text(text);
}

void write_glyphs_at(std::string_view text, int row, int column, TextAttribute attribute) {
    clear_from(row, column, attribute);
    console::write_glyphs(text);
}

void fill_at(int count, char byte, int row, int column, TextAttribute attribute) {
    platform::ByteString run;
    constexpr int longest = static_cast<int>(platform::max_string_length);
    // The length is a single byte, so count is clamped before the cast; a count of -5 gives an
    // empty run.
    run.length = static_cast<unsigned char>(count < 0 ? 0 : count > longest ? longest : count);
    std::memset(run.bytes, byte, run.length);
    console::set_attribute(attribute);
    console::move_cursor(column, row);
    // Every byte of the run is the same: either write_text carries out each, or it shows
    // each as its glyph, as write_glyphs does without looking at every byte.
    if (console::is_control(static_cast<unsigned char>(byte))) console::write_text(run.view());
    else console::write_glyphs(run.view());
}

void write_centred(int left, int right, int row, std::string_view text, TextAttribute attribute) {
    const int width = right - left - 2;
    // Text that would fill the width is cut to width - 1 bytes, which keeps the offset at 1 or
    // more; a width of zero or less leaves no text.
    if (static_cast<int>(text.size()) >= width) text = text.substr(0, width > 0 ? width - 1 : 0);
    // An odd gap rounds up: between 9 and 80 the width is 69, so 30 bytes get offset 20 and start
    // at column 29.
    const int offset = (width - static_cast<int>(text.size()) + 1) / 2;
    console::set_attribute(attribute);
    console::move_cursor(left + offset, row);
    console::write_glyphs(text);
}

platform::ByteString shorten_path(std::string_view path, int max_length) {
    if (static_cast<int>(path.size()) <= max_length) return platform::make_string(path);
    platform::ByteString result = platform::files::shortened_path_head(path);
    // With max_length 30 and a 4-byte head the tail is 25 bytes, 29 in all. The subtraction is
    // unsigned, so max_length must exceed the head's length.
    const std::size_t tail = static_cast<std::size_t>(max_length) - 1 - result.length;
    platform::append_what_fits(result, path.substr(path.size() - tail));
    return result;
}

void draw_frame(std::string_view full_path) {
    console::enter_direct_mode();
    // Rows 2 to 24 scroll; the bars on rows 1 and 25 stay put.
    console::set_scrolling_rows(first_text_row, key_bar_row - 1);
    console::set_attribute(attribute_screen);
    console::clear_screen();
    fill_at(row_fill_width, ' ', 1, 1, attribute_bars);
    // This clears row 1 to its end, so it must come before the title, which it would otherwise
    // wipe out.
    write_at(maker_label, 1, 1, attribute_bars);
    const platform::ByteString title = shorten_path(full_path, title_limit);
    write_centred(title_left, title_right, 1, title.view(), attribute_bars);
    write_at(freeware, 1, freeware_column, attribute_bars);
    fill_at(row_fill_width, ' ', key_bar_row, 1, attribute_bars);
    write_at(key_help, key_bar_row, 1, attribute_bars);
    console::hide_cursor();
}

} // namespace viewer
