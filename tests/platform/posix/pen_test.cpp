/*
 * Checks the SGR sequence that takes the terminal from one PC text attribute to another, for each
 * kind of colour support. An unchanged attribute gives an empty string, and a second test holds
 * long changes to the buffer's capacity.
 */
#include <gtest/gtest.h>

#include "platform/posix/pen.h"

namespace pen = platform::posix::pen;
using platform::posix::capabilities::Colours;

TEST(Pen, ChangesOnlyWhatDiffers) {
    const struct {
        // Attribute bytes: bits 0-2 foreground, 3 bright, 4-6 background, 7 blink. 0x1B is bright
        // cyan on blue, hence 96;44; from an unknown state a 0 comes first to reset whatever was
        // set.
        int from, to;
        Colours colours;
        const char* sequence;
    } cases[] = {
        {pen::unknown, 0x1B, Colours::sixteen, "\x1b[0;96;44m"},
        {0x07, 0x1B, Colours::sixteen, "\x1b[96;44m"},
        {0x1B, 0x1B, Colours::sixteen, ""},
        {0x1B, 0x1F, Colours::sixteen, "\x1b[97m"},
        {0x1B, 0x3B, Colours::sixteen, "\x1b[46m"},
        {0x30, 0x3E, Colours::sixteen, "\x1b[93m"},
        {0x1B, 0x9B, Colours::sixteen, "\x1b[5m"},
        {0x9B, 0x1B, Colours::sixteen, "\x1b[25m"},
        {0x1B, 0x07, Colours::sixteen, "\x1b[m"},
        {pen::unknown, 0x07, Colours::sixteen, "\x1b[m"},
        {0x07, 0x07, Colours::sixteen, ""},
        // PC colour bits are blue, green, red: 0x14 is red on blue.
        {0x07, 0x14, Colours::sixteen, "\x1b[31;44m"},
        // Bright as bold where the terminal has no bright colours.
        {0x07, 0x1B, Colours::bold_bright, "\x1b[1;36;44m"},
        {0x1B, 0x13, Colours::bold_bright, "\x1b[22m"},
        {0x13, 0x1B, Colours::bold_bright, "\x1b[1m"},
        {0x30, 0x3E, Colours::bold_bright, "\x1b[1;33m"},
        // No colours: everything looks like the default.
        {pen::unknown, 0x1B, Colours::none, "\x1b[m"},
        {0x07, 0x1B, Colours::none, ""},
        {0x1B, 0x30, Colours::none, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pen::change(c.from, c.to, c.colours).view(), c.sequence)
            << std::hex << c.from << " -> " << c.to << " colours " << static_cast<int>(c.colours);
}

TEST(Pen, TheLongestChangeFits) {
    EXPECT_LE(pen::change(pen::unknown, 0xFF, Colours::bold_bright).view().size(), pen::Change::capacity);
    // Here blink goes off while bold and a new background come on, so codes that switch off and on
    // share one sequence.
    EXPECT_LE(pen::change(0x87, 0x7F, Colours::bold_bright).view().size(), pen::Change::capacity);
}
