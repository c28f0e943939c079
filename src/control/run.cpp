#include "control/run.h"

#include "control/arguments.h"
#include "control/report.h"
#include "control/texts.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "text/line_store.h"
#include "viewer/browse.h"

namespace control {
namespace {

[[noreturn]] void report_with_name(std::string_view message) {
    report_name_and_exit(line_with_name(message, file_name().shown.view(), "").view());
}

// The open's and the load's failures, each with its report; what was closed is the
// loader's part.
void report_if_failed(text::OpenOutcome outcome) {
    if (outcome == text::OpenOutcome::failed) report_with_name(texts::open_failed);
}

void report_if_failed(text::LoadOutcome outcome) {
    switch (outcome) {
    case text::LoadOutcome::loaded: return;
    case text::LoadOutcome::read_failed: report_with_name(texts::read_failed);
    case text::LoadOutcome::out_of_memory: report_and_exit(texts::out_of_memory);
    }
}

// The title bar's path: the full path of the name as given, in its CP437 form, whole,
// so that a long one can still be shortened to its tail.
std::string title_path() {
    return platform::cp437::whole_from_utf8(platform::files::full_path(file_name().native));
}

// A screen that cannot be shown is reported in one line, before the screen changes.
void report_if_no_screen(platform::terminal::Readiness readiness) {
    namespace console = platform::console;
    switch (readiness) {
    case platform::terminal::Readiness::ready: return;
    case platform::terminal::Readiness::no_terminal: console::write_error_line(texts::no_terminal); break;
    case platform::terminal::Readiness::no_cursor_addressing: console::write_line(texts::no_cursor_addressing); break;
    }
    platform::process::exit(exit_code_refused);
}

} // namespace

void view_file() {
    report_if_failed(text::open_text(file_name().native));
    report_if_failed(text::load_lines());
    text::close_text();
    report_if_no_screen(platform::terminal::prepare_full_screen());
    viewer::browse(title_path());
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
