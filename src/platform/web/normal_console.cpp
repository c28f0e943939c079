#include "platform/normal_console.h"

#include "platform/renderer.h"
#include "platform/web/display.h"
#include "platform/web/normal_screen.h"

// The normal console goes onto the page's normal screen, which the canvas shows at each
// flush unless the full screen is in front of it. Reports go to the same screen, as on
// a PC's console.
namespace platform::normal_console {

void show_glyphs(std::string_view bytes) { web::normal_screen::put_glyphs(bytes); }

void put_control(unsigned char byte) { web::normal_screen::put_control(byte); }

void end_line() { web::normal_screen::new_line(); }

void clear_and_home() { web::normal_screen::clear_and_home(); }

// The canvas draws no cursor.
void show_cursor(bool) {}

void write_error_line(std::string_view bytes) {
    web::normal_screen::put_glyphs(bytes);
    web::normal_screen::new_line();
    flush();
}

void flush() {
    if (!web::display::full_screen_shown()) renderer::flush();
}

// The full screen's cells are the console's own; nothing of it waits here.
void take_over() {}

void write_break_line() {
    web::normal_screen::put_glyphs("^C");
    web::normal_screen::new_line();
    flush();
}

// The page's screen takes every write.
bool output_failed() { return false; }

} // namespace platform::normal_console
