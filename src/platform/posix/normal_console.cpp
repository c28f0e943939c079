#include "platform/normal_console.h"

#include "platform/cp437.h"
#include "platform/posix/escapes.h"
#include "platform/posix/output.h"
#include "platform/posix/system.h"

// The terminal's normal screen is a stream on standard output: glyphs as UTF-8, "\n"
// line ends, and the clear and cursor sequences only when the output is a terminal.
// It shares the one output buffer with the frames.
namespace platform::normal_console {

void show_glyphs(std::string_view bytes) {
    for (char c : bytes) posix::output::append_bytes(cp437::glyph(static_cast<unsigned char>(c)));
}

// The terminal does what the PC's console does with them.
void put_control(unsigned char byte) { posix::output::append_char(static_cast<char>(byte)); }

void end_line() { posix::output::append_bytes(posix::escapes::line_feed); }

void clear_and_home() {
    if (!terminal::output_is_terminal()) return;
    posix::output::append_bytes(posix::escapes::cursor_home);
    posix::output::append_bytes(posix::escapes::clear_screen);
}

void show_cursor(bool shown) {
    if (terminal::output_is_terminal()) posix::output::append_bytes(shown ? posix::escapes::show_cursor : posix::escapes::hide_cursor);
}

// The line is built in the output buffer, once what it held has gone out.
void write_error_line(std::string_view bytes) {
    posix::output::flush();
    show_glyphs(bytes);
    end_line();
    const std::string_view line = posix::output::contents();
    terminal::write_error(line.data(), line.size());
    posix::output::discard();
}

void flush() { posix::output::flush(); }

void take_over() { posix::output::discard(); }

// On a terminal the line discipline may already have echoed "^C": written over.
void write_break_line() {
    static constexpr char on_terminal[] = "\r^C\n";
    const bool echoed = terminal::output_is_terminal();
    terminal::write_all(on_terminal + (echoed ? 0 : 1), sizeof on_terminal - (echoed ? 1 : 2));
}

bool output_failed() { return terminal::output_failed(); }

} // namespace platform::normal_console
