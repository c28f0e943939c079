#include "platform/normal_console.h"

#include <unistd.h>

#include "platform/cp437.h"
#include "platform/escapes.h"
#include "platform/output.h"
#include "platform/posix/system.h"

// The terminal's normal screen is a stream on standard output: glyphs as UTF-8, "\n"
// line ends, and the clear and cursor sequences only when the output is a terminal.
// It shares the one output buffer with the frames.
namespace platform::normal_console {

void show_glyphs(std::string_view bytes) {
    for (char c : bytes) output::append_bytes(cp437::glyph(static_cast<unsigned char>(c)));
}

// The terminal does what the PC's console does with them.
void put_control(unsigned char byte) { output::append_char(static_cast<char>(byte)); }

void end_line() { output::append_bytes(escapes::line_feed); }

void clear_and_home() {
    if (!terminal::output_is_terminal()) return;
    output::append_bytes(escapes::cursor_home);
    output::append_bytes(escapes::clear_screen);
}

void show_cursor(bool shown) {
    if (terminal::output_is_terminal()) output::append_bytes(shown ? escapes::show_cursor : escapes::hide_cursor);
}

// The line is built in the output buffer, once what it held has gone out.
void write_error_line(std::string_view bytes) {
    output::flush();
    show_glyphs(bytes);
    end_line();
    const std::string_view line = output::contents();
    terminal::write_error(line.data(), line.size());
    output::discard();
}

void flush() { output::flush(); }

void take_over() { output::discard(); }

// On a terminal the line discipline may already have echoed "^C": written over.
void write_break_line() {
    static constexpr char on_terminal[] = "\r^C\n";
    const bool echoed = ::isatty(STDOUT_FILENO) != 0;
    terminal::write_all(on_terminal + (echoed ? 0 : 1), sizeof on_terminal - (echoed ? 1 : 2));
}

bool output_failed() { return terminal::output_failed(); }

} // namespace platform::normal_console

namespace platform::output::backend {

void write(const char* bytes, std::size_t length) { terminal::write_all(bytes, length); }

} // namespace platform::output::backend
