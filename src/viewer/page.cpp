#include "viewer/page.h"

#include "viewer/frame.h"
#include "text/line_store.h"

namespace viewer {

platform::ByteString pad_number(int value, int min_width) {
    char digits[12];
    int count = 0;
    unsigned magnitude = value < 0 ? 0u : static_cast<unsigned>(value);
    do digits[count++] = static_cast<char>('0' + magnitude % 10);
    while ((magnitude /= 10) != 0);
    platform::ByteString result;
    for (int i = count; i < min_width; ++i) platform::append(result, "0");
    while (count > 0) platform::append(result, {&digits[--count], 1});
    return result;
}

void draw_page(int top_line, int first_column) {
    int row = 2;
    for (int i = top_line; i <= top_line + page_rows(); ++i) {
        fill_at(bar_width, ' ', row, 1, attribute_text);
        if (text::has_line(i)) {
            const std::string_view line = text::line(i);
            const std::size_t start = static_cast<std::size_t>(first_column - 1);
            const std::string_view slice = start < line.size() ? line.substr(start, last_shown_column) : "";
            write_at(slice, row, 1, attribute_text);
        }
        ++row;
    }
    platform::ByteString status = platform::make_string("Zl:");
    platform::append(status, pad_number(top_line, 5).view());
    platform::append(status, " Sp:");
    platform::append(status, pad_number(first_column, 3).view());
    write_at(status.view(), screen_rows(), status_column, attribute_status);
}

} // namespace viewer
