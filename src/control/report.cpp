/*
 * Builds and writes the reports that end a refused run. The reporting functions write the banner
 * first and then exit with code 1, so callers need no code after them. A line holding a file name
 * is built by line_with_name() and goes out as glyphs.
 */
#include "control/report.h"

#include "control/texts.h"
#include "platform/console.h"
#include "platform/process.h"

namespace control {

platform::ByteString line_with_name(std::string_view before, std::string_view name, std::string_view after) {
    const std::size_t texts_length = before.size() + after.size();
    // For the not-found report, after has 21 bytes, so 234 remain for the name. The comparison
    // keeps the unsigned subtraction from wrapping.
    const std::size_t room = texts_length < platform::max_string_length ? platform::max_string_length - texts_length : 0;
    platform::ByteString line = platform::make_string(before);
    platform::append_what_fits(line, name.substr(0, room));
    platform::append_what_fits(line, after);
    return line;
}

void report_and_exit(std::string_view line) {
    platform::console::write_line(texts::banner);
    platform::console::write_line(line);
    platform::process::exit(exit_code_refused);
}

void report_name_and_exit(std::string_view line) {
    platform::console::write_line(texts::banner);
    platform::console::write_glyph_line(line);
    platform::process::exit(exit_code_refused);
}

void report_and_exit(std::string_view first, std::string_view second) {
    platform::console::write_line(texts::banner);
    platform::console::write_line(first);
    platform::console::write_line(second);
    platform::process::exit(exit_code_refused);
}

} // namespace control
