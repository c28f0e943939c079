#include "control/run.h"

#include "control/arguments.h"
#include "control/report.h"
#include "control/texts.h"
#include "platform/console.h"
#include "text/line_store.h"
#include "viewer/browse.h"

namespace control {

void view_file() {
    text::open_text(file_name());
    text::load_lines();
    text::close_text();
    viewer::browse();
    text::release_lines();
    show_end_screen();
}

void show_end_screen() {
    namespace console = platform::console;
    if (console::direct_mode()) console::leave_direct_mode();
    console::set_attribute(console::normal_attribute);
    console::clear_screen();
    console::restore_cursor();
    console::write_line(texts::ended);
    console::write_line(texts::ended_info);
    platform::process::exit(exit_code_normal);
}

} // namespace control
