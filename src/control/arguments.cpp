/*
 * Decides from the one argument whether the run goes on. check_arguments() stores the name,
 * answers help switches and tests the file's attributes; its failures end the program. The name is
 * held in two forms, shown for comparing and reporting, native for file calls. file_name() only
 * hands it out, so check_arguments() must run first.
 */
#include "control/arguments.h"

#include "control/report.h"
#include "control/texts.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"

namespace control {
namespace {

constexpr std::string_view help_switches[] = {"/?", "?", "-?", "/h", "h", "-h", "/H", "H", "-H"};

platform::FileName name;

void upper_case(platform::ByteString& s) {
    for (int i = 0; i < s.length; ++i) s.bytes[i] = platform::ascii_upper(s.bytes[i]);
}

} // namespace

void check_arguments() {
    if (platform::process::argument_count() != 1) report_and_exit(texts::usage, texts::usage_info);
    name = {platform::process::argument(1), platform::process::native_argument(1)};
    // Help is tested before the file, so a file called h must be given another way, such as ./h.
    if (is_help_switch(name.shown.view())) {
        show_info_screen();
        platform::process::exit(exit_code_refused);
    }
    if (file_exists(name.native)) return;
    platform::ByteString upper = name.shown;
    upper_case(upper);
    report_name_and_exit(line_with_name("", upper.view(), texts::not_found).view());
}

const platform::FileName& file_name() { return name; }

bool file_exists(const char* native_name) {
    if (native_name[0] == '\0') return false;
    unsigned char attribute = 0;
    if (!platform::files::attributes(native_name, attribute)) return false;
    // A directory or volume label counts as no file, though its attributes could be read.
    return (attribute & (platform::files::attribute_directory | platform::files::attribute_volume_label)) == 0;
}

bool is_help_switch(std::string_view argument) {
    for (std::string_view s : help_switches)
        if (argument == s) return true;
    return false;
}

void show_info_screen() {
    for (std::string_view line : texts::info_lines) platform::console::write_line(line);
}

} // namespace control
