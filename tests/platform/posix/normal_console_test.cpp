#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/posix/output.h"

namespace console = platform::console;
namespace output = platform::posix::output;

// Standard output here is no terminal: text only, never a clear or a cursor sequence.
TEST(PosixNormalConsole, AStreamOfUtf8GlyphsWithTheControlsAsTheyAre) {
    console::reset(false);
    output::discard();
    console::write_line("\x99" "ffnen \xFA \x01");
    console::write_text("a\ab\r\bc");
    console::write_glyph_line("\x07\x0A");
    console::clear_screen();
    console::hide_cursor();
    console::restore_cursor();
    EXPECT_EQ(output::contents(), "Öffnen · ☺\na\ab\r\bc•◙\n");
    output::discard();
}
