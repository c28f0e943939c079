/*
 * Draws a screenful of lines and the position in the status field, and tells when the screen lags
 * behind the view. page_out_of_date compares the view's position with the shown one, which
 * mark_drawn copies from it. draw_page leaves the shown fields alone, so mark_drawn belongs after
 * it: called earlier, it would make the reported movement zero.
 */
#include "viewer/page.h"

#include "viewer/frame.h"
#include "platform/console.h"
#include "text/line_store.h"

namespace viewer {

platform::ByteString pad_number(int value, int min_width) {
    char digits[10];
    // Negative values count as 0; the largest int, 2147483647, fills all ten bytes.
    const int count = platform::decimal(value < 0 ? 0 : static_cast<unsigned>(value), digits);
    platform::ByteString result;
    // For 42 and width 5 this adds three zeros, giving "00042"; 123456 gets none.
    for (int i = count; i < min_width; ++i) platform::append_what_fits(result, "0");
    platform::append_what_fits(result, {digits, static_cast<std::size_t>(count)});
    return result;
}

bool page_out_of_date(const ViewPosition& p) {
    return p.nothing_drawn || p.top_line != p.shown_top_line || p.first_column != p.shown_first_column;
}

void mark_drawn(ViewPosition& p) {
    p.nothing_drawn = false;
    p.shown_top_line = p.top_line;
    p.shown_first_column = p.first_column;
}

void draw_page(const ViewPosition& position) {
    const int top_line = position.top_line;
    const int first_column = position.first_column;
    // The console learns how far the text moved, so that the terminal scrolls it at once.
    if (!position.nothing_drawn)
        platform::console::note_text_moved(top_line - position.shown_top_line, first_column - position.shown_first_column);
    int row = first_text_row;
    for (int i = top_line; i < top_line + page_text_rows; ++i) {
        if (text::has_line(i)) {
            // write_glyphs_at blanks the row from column 1 before the line goes in.
            const std::string_view line = text::line(i);
            const std::size_t start = static_cast<std::size_t>(first_column - 1);
            // substr throws when start lies past the end, hence the test. In a 100-byte line,
            // first column 81 shows the last 20 bytes, 101 an empty slice.
            const std::string_view slice = start < line.size() ? line.substr(start, line_bytes_per_row) : "";
            write_glyphs_at(slice, row, 1, attribute_text);
        } else {
            fill_at(row_fill_width, ' ', row, 1, attribute_text);
        }
        ++row;
    }
    platform::ByteString status = platform::make_string("Zl:");
    platform::append_what_fits(status, pad_number(top_line, 5).view());
    platform::append_what_fits(status, " Sp:");
    platform::append_what_fits(status, pad_number(first_column, 3).view());
    write_at(status.view(), key_bar_row, status_column, attribute_status);
}

} // namespace viewer
