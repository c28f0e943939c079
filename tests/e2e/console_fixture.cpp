// Draws coloured cells and glyphs through the console operations and echoes the
// keys it reads, until q or ESC. With the argument "hide" the cursor is hidden.
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace console = platform::console;

namespace {

std::string hex(unsigned char value) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 15]};
}

void draw() {
    console::set_attribute(0x1F);
    console::clear_screen();
    for (int colour = 0; colour < 16; ++colour) {
        console::set_attribute(static_cast<unsigned char>(colour << 4 | (15 - colour)));
        console::move_cursor(1 + colour, 2);
        console::write_text("#");
    }
    console::set_attribute(0x9E); // blinking yellow on blue
    console::move_cursor(1, 3);
    console::write_text("blink");
    console::set_attribute(0x1B);
    console::move_cursor(1, 4);
    console::write_text("\x8E\x99\x9A\xE1 \xB3\xC9\xCD\xBB \x01\x18\x19\x1A\x1B \xFA\t\x7F");
    console::move_cursor(80, 25);
    console::write_text("Z"); // the last cell; scrolls the buffer up one row
    console::move_cursor(5, 6);
}

} // namespace

int main(int argc, char** argv) {
    platform::process::start(argc, argv);
    console::enter_direct_mode();
    draw();
    if (argc > 1 && std::strcmp(argv[1], "hide") == 0) console::hide_cursor();
    std::string keys;
    for (;;) {
        const platform::keyboard::Key key = platform::keyboard::read_key();
        if (!key.extended && (key.code == 'q' || key.code == 27)) break;
        if (key.extended) keys += 'x';
        keys += hex(key.code);
        keys += ' ';
        console::set_attribute(0x1F);
        console::move_cursor(1, 10);
        console::clear_to_end_of_line();
        console::write_text(keys.substr(keys.size() > 78 ? keys.size() - 78 : 0));
    }
    console::leave_direct_mode();
    console::write_line("bye");
    platform::process::exit(0);
}
