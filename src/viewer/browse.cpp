#include "viewer/browse.h"

#include "platform/keyboard.h"
#include "text/line_store.h"
#include "viewer/frame.h"
#include "viewer/page.h"

namespace viewer {
namespace {

namespace keyboard = platform::keyboard;
namespace keys = platform::keys;

} // namespace

void apply_key(ViewPosition& p, unsigned char code, int next_line) {
    switch (code) {
    case keys::code_home:
        p.top_line = 1;
        p.first_column = 1;
        break;
    case keys::code_up:
        if (p.top_line > 1) --p.top_line;
        break;
    case keys::code_page_up:
        p.top_line = p.top_line > page_step ? p.top_line - page_step : 1;
        break;
    case keys::code_down:
        if (p.top_line + page_step < next_line) ++p.top_line;
        break;
    case keys::code_page_down:
        p.top_line = p.top_line + page_step <= next_line ? p.top_line + page_step : next_line - 1;
        break;
    case keys::code_end:
        p.top_line = next_line - 1;
        break;
    // Left moves the text left: the first shown column grows.
    case keys::code_left:
        if (p.first_column < last_first_column) ++p.first_column;
        break;
    case keys::code_right:
        if (p.first_column > 1) --p.first_column;
        break;
    case keys::code_control_left:
        p.first_column = p.first_column + wide_step < last_first_column ? p.first_column + wide_step
                                                                          : last_first_column;
        break;
    case keys::code_control_right:
        p.first_column = p.first_column - wide_step > 1 ? p.first_column - wide_step : 1;
        break;
    default:
        break;
    }
}

void browse(std::string_view full_path) {
    draw_frame(full_path);
    ViewPosition position;
    int keys_unshown = 0; // keys taken since the page was last brought up to date
    for (;;) {
        // A key already waiting moves the view again: its page is drawn, not this one.
        const bool keys_waiting = keyboard::key_waiting();
        if (!keys_waiting || keys_unshown >= most_keys_per_frame) {
            if (page_out_of_date(position)) {
                draw_page(position);
                mark_drawn(position);
            }
            if (keys_waiting) keyboard::show_screen();
            keys_unshown = 0;
        }
        const platform::keyboard::Key key = keyboard::read_key();
        ++keys_unshown;
        if (key.extended) apply_key(position, key.code, text::next_line());
        // ESC ends the viewing, and so would an extended key of the same code.
        if (key.code == keys::escape) return;
    }
}

} // namespace viewer
