#include "control/report.h"

#include "control/texts.h"
#include "platform/console.h"
#include "platform/process.h"

namespace control {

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
