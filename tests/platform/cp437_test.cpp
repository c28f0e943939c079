/*
 * Checks the mapping between single CP437 bytes and UTF-8 glyphs in both directions, including
 * input that has no CP437 code and input longer than the result can hold.
 */
#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace cp437 = platform::cp437;

TEST(Cp437, GlyphsAsThePcShowsThem) {
    struct Case {
        unsigned char byte;
        const char* glyph;
    } cases[] = {
        {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x09, "○"}, {0x0A, "◙"}, {0x0D, "♪"},
        {0x18, "↑"}, {0x1A, "→"}, {0x1B, "←"}, {0x41, "A"}, {0x7F, "⌂"}, {0x81, "ü"},
        {0x99, "Ö"}, {0xB3, "│"}, {0xC9, "╔"}, {0xE1, "ß"}, {0xFA, "·"}, {0xFF, "\u00A0"},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437::glyph(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
    for (int b = 1; b < 256; ++b) {
        const std::string glyph(cp437::glyph(static_cast<unsigned char>(b)));
        const auto back = cp437::from_utf8(glyph);
        // Stops at a wrong length, since bytes[0] says something about the round trip only when
        // exactly one byte came back.
        ASSERT_EQ(back.length, 1) << b;
        EXPECT_EQ(static_cast<unsigned char>(back.bytes[0]), b) << b;
    }
    // Byte 0 shows as a blank, which reads back as the blank 0x20.
    EXPECT_EQ(cp437::from_utf8(cp437::glyph(0)).view(), " ");
}

// Each character without a code gives one "?", and so does each invalid byte: the three bytes of
// the euro sign become one, the three of the overlong form become three.
TEST(Cp437, FromUtf8) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"readme.txt", "readme.txt"},
        {"äbc.txt", "\x84" "bc.txt"},
        {"Öl €", "\x99l ?"},           // the euro sign has no CP437 code
        {"a\xFF" "b", "a?b"},          // an invalid byte
        {"\xC3", "?"},                 // a cut-off sequence
        {"\xE0\x80\x80", "???"},       // an overlong form
        {"日本", "??"},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437::from_utf8(c.in).view(), c.out) << c.in;
}

TEST(Cp437, FromUtf8CutsAt255Bytes) {
    EXPECT_EQ(cp437::from_utf8(std::string(300, 'x')).length, 255);
    // The two-byte letter lies wholly beyond the cut, so it must not add to the length.
    EXPECT_EQ(cp437::from_utf8(std::string(300, 'x') + "ä").length, 255);
}
