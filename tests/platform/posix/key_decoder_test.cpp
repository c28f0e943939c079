#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/key_decoder.h"

#include "../key_text.h"

namespace key_decoder = platform::posix::key_decoder;
namespace keys = platform::keys;
using testing_support::key_text;

namespace {

// Keys as text: "a" for a printable byte, else as key_text() writes it.
std::string describe(const platform::keys::Key& key) {
    if (!key.extended && key.code >= 0x20 && key.code < 0x7F) return std::string(1, static_cast<char>(key.code));
    return key_text(true, key);
}

// Feeds the chunks one after another, taking every key that is whole after each;
// at the end, waits out the delay as many times as it takes. Learned sequences stay.
std::string decode_learned(const std::vector<std::string>& chunks) {
    std::string out;
    platform::keys::Key key{};
    for (const std::string& chunk : chunks) {
        std::size_t done = 0;
        while (done < chunk.size()) {
            const std::size_t n = std::min(key_decoder::room(), chunk.size() - done);
            key_decoder::push(chunk.data() + done, n);
            done += n;
            while (key_decoder::take(key, false)) out += describe(key) + " ";
        }
    }
    for (int i = 0; i < 4 && !key_decoder::empty(); ++i)
        while (key_decoder::take(key, true)) out += describe(key) + " ";
    EXPECT_TRUE(key_decoder::empty());
    if (!out.empty()) out.pop_back();
    return out;
}

std::string decode(const std::vector<std::string>& chunks) {
    key_decoder::reset();
    return decode_learned(chunks);
}

struct Case {
    const char* bytes;
    const char* keys;
};

// The keys of the viewer as each terminal sends them, in each of its modes, with a few
// modified keys that must move nothing (the PC has codes of their own for them).
// x47 Home, x48 Up, x49 PgUp, x4B Left, x4C keypad centre, x4D Right, x4F End, x50 Down,
// x51 PgDn, x73 Ctrl+Left, x74 Ctrl+Right; xFF no key.
const struct Family {
    const char* terminal;
    std::vector<Case> keys;
} families[] = {
    {"xterm", {
        {"\x1b[A", "x48"}, {"\x1b[B", "x50"}, {"\x1b[D", "x4B"}, {"\x1b[C", "x4D"},
        {"\x1b[H", "x47"}, {"\x1b[F", "x4F"}, {"\x1b[5~", "x49"}, {"\x1b[6~", "x51"},
        {"\x1b[1;5D", "x73"}, {"\x1b[1;5C", "x74"},
        // application cursor keys
        {"\x1bOA", "x48"}, {"\x1bOB", "x50"}, {"\x1bOD", "x4B"}, {"\x1bOC", "x4D"}, {"\x1bOH", "x47"}, {"\x1bOF", "x4F"},
        // the keypad in application mode: its digits, which carry the cursor keys
        {"\x1bOx", "x48"}, {"\x1bOr", "x50"}, {"\x1bOt", "x4B"}, {"\x1bOv", "x4D"},
        {"\x1bOw", "x47"}, {"\x1bOq", "x4F"}, {"\x1bOy", "x49"}, {"\x1bOs", "x51"}, {"\x1bOu", "x4C"},
        {"\x1bOp", "xFF"}, {"\x1bOE", "x4C"}, {"\x1b[E", "x4C"},
        // Shift changes no cursor key; Ctrl and Alt give the PC's own codes; both, or Meta, none
        {"\x1b[1;2A", "x48"}, {"\x1b[1;5A", "x8D"}, {"\x1b[1;5B", "x91"}, {"\x1b[1;5H", "x77"}, {"\x1b[1;5F", "x75"},
        {"\x1b[5;5~", "x84"}, {"\x1b[6;5~", "x76"}, {"\x1b[6;2~", "x51"}, {"\x1b[1;6D", "x73"},
        {"\x1b[1;3D", "x9B"}, {"\x1b[1;7D", "xFF"}, {"\x1b[1;9D", "xFF"}, {"\x1b[1;99D", "xFF"},
        // older forms of the modifier
        {"\x1b[5D", "x73"}, {"\x1bO5D", "x73"}, {"\x1bO1;5t", "x73"}, {"\x1bO5t", "x73"}, {"\x1bO1;5v", "x74"},
    }},
    {"rxvt-unicode", {
        {"\x1b[A", "x48"}, {"\x1b[B", "x50"}, {"\x1b[D", "x4B"}, {"\x1b[C", "x4D"},
        {"\x1b[7~", "x47"}, {"\x1b[8~", "x4F"}, {"\x1b[5~", "x49"}, {"\x1b[6~", "x51"},
        {"\x1bOd", "x73"}, {"\x1bOc", "x74"}, {"\x1bOa", "x8D"}, {"\x1bOb", "x91"},
        // Shift: a small letter after "[", and $ after a key's number; ^ Ctrl, @ both
        {"\x1b[d", "x4B"}, {"\x1b[c", "x4D"}, {"\x1b[a", "x48"}, {"\x1b[b", "x50"},
        {"\x1b[7$", "x47"}, {"\x1b[8$", "x4F"}, {"\x1b[7^", "x77"}, {"\x1b[8^", "x75"}, {"\x1b[5^", "x84"},
        {"\x1b[6@", "x76"}, {"\x1b[2^", "xFF"},
        // Alt: ESC before the key's own sequence, which must not end the viewer; with Ctrl too, no key
        {"\x1b\x1b[D", "x9B"}, {"\x1b\x1bOd", "xFF"}, {"\x1b\x1b[7~", "x97"}, {"\x1b\x1b[2~", "xFF"},
        {"\x1bOw", "x47"}, {"\x1bOt", "x4B"}, {"\x1bOs", "x51"},
    }},
    {"st", {
        {"\x1b[A", "x48"}, {"\x1bOA", "x48"}, {"\x1b[H", "x47"}, {"\x1b[1~", "x47"}, {"\x1b[4~", "x4F"},
        {"\x1b[5~", "x49"}, {"\x1b[6~", "x51"}, {"\x1b[1;5D", "x73"}, {"\x1b[1;5C", "x74"},
        {"\x1bOx", "x48"}, {"\x1bOr", "x50"}, {"\x1bOt", "x4B"}, {"\x1bOv", "x4D"},
        // Shift+Home, Ctrl+End
        {"\x1b[2J", "xFF"}, {"\x1b[J", "xFF"}, {"\x1b[1;5F", "x75"},
    }},
    {"mlterm", {
        {"\x1b[A", "x48"}, {"\x1b[H", "x47"}, {"\x1b[F", "x4F"}, {"\x1b[1;5D", "x73"}, {"\x1b[1;5C", "x74"},
        {"\x1bOt", "x4B"}, {"\x1bOv", "x4D"}, {"\x1bOw", "x47"}, {"\x1bOq", "x4F"}, {"\x1bOy", "x49"}, {"\x1bOs", "x51"},
        // Ctrl and the keypad in application mode; its other forms of modifiers
        {"\x1bO0;5t", "x73"}, {"\x1bO0;5v", "x74"}, {"\x1bO0;2x", "x48"}, {"\x1b[>1;5D", "x73"},
    }},
    {"GNU screen", {
        {"\x1bOA", "x48"}, {"\x1b[B", "x50"}, {"\x1b[1~", "x47"}, {"\x1b[4~", "x4F"},
        {"\x1b[5~", "x49"}, {"\x1b[6~", "x51"}, {"\x1b[1;5D", "x73"}, {"\x1bOc", "x74"},
    }},
    {"tmux", {
        {"\x1b[A", "x48"}, {"\x1bOD", "x4B"}, {"\x1b[1~", "x47"}, {"\x1b[4~", "x4F"},
        {"\x1b[5~", "x49"}, {"\x1b[6~", "x51"}, {"\x1b[1;5D", "x73"}, {"\x1b[1;5C", "x74"},
        {"\x1b[1;5H", "x77"}, {"\x1b[5;5~", "x84"}, {"\x1bOw", "x47"},
    }},
    {"Linux console", {
        {"\x1b[A", "x48"}, {"\x1b[B", "x50"}, {"\x1b[D", "x4B"}, {"\x1b[C", "x4D"},
        {"\x1b[1~", "x47"}, {"\x1b[4~", "x4F"}, {"\x1b[5~", "x49"}, {"\x1b[6~", "x51"}, {"\x1b[G", "x4C"},
        // F1 to F5: one key each, whose letter is no key of its own
        {"\x1b[[A", "xFF"}, {"\x1b[[E", "xFF"},
    }},
    {"xterm.js", {
        {"\x1b[A", "x48"}, {"\x1bOB", "x50"}, {"\x1b[H", "x47"}, {"\x1bOF", "x4F"},
        {"\x1b[5~", "x49"}, {"\x1b[6~", "x51"}, {"\x1b[1;5D", "x73"}, {"\x1b[1;5C", "x74"},
        {"\x1b[1;3D", "x9B"}, {"\x1b[1;2C", "x4D"},
    }},
};

} // namespace

TEST(Keys, EachTerminalFamilysKeys) {
    for (const Family& family : families)
        for (const Case& c : family.keys) EXPECT_EQ(decode({c.bytes}), c.keys) << family.terminal << ": " << c.bytes + 1;
}

TEST(Keys, SequencesSplitAtEveryPositionStillDecode) {
    for (const Family& family : families)
        for (const Case& c : family.keys) {
            const std::string bytes = c.bytes;
            for (std::size_t cut = 1; cut < bytes.size(); ++cut)
                EXPECT_EQ(decode({bytes.substr(0, cut), bytes.substr(cut)}), c.keys)
                    << family.terminal << ": " << bytes.substr(1) << " cut " << cut;
            std::vector<std::string> single;
            for (char b : bytes) single.emplace_back(1, b);
            EXPECT_EQ(decode(single), c.keys) << family.terminal << ": " << bytes.substr(1);
            // The next key is never swallowed.
            EXPECT_EQ(decode({bytes + "q"}), std::string(c.keys) + " q") << family.terminal << ": " << bytes.substr(1);
        }
}

TEST(Keys, OtherInput) {
    const Case cases[] = {
        {"q", "q"},
        {"\x1b", "1B"},                        // a lone ESC, once the delay has passed
        {"\x1b\x1b", "1B 1B"},
        {"\x1b\x1bx", "1B xFF"},               // ESC, then Alt+x
        {"\x03", "03"},                        // Ctrl+C is a plain byte here
        {"\x1bOP", "xFF"},                     // F1
        {"\x1b[2~", "xFF"},                    // Insert
        {"\x1b[15~", "xFF"},                   // F5
        {"\x1b[<0;10;5M", "xFF"},              // an SGR mouse report
        {"\x1b[M !!", "xFF"},                  // an X10 mouse report and its three bytes
        {"\x1b[I\x1b[O", "xFF xFF"},           // focus in and out
        {"\x1b[27;5;9~", "xFF"},               // a modified other key
        {"\x1bx", "xFF"},                      // Alt+x
        {"\x1b[", "xFF"},                      // cut off for good: no key, never ESC
        {"\x1b[1;5", "xFF"},
        {"\x1bO", "xFF"},
        {"\x1bO1;", "xFF"},
        {"\x1b\x1b[", "xFF"},
        {"\x1b[1\x03", "xFF 03"},              // a control byte ends a malformed sequence
        {"\x1bO\x03", "xFF 03"},
        {"\x1bO1\x03", "xFF 03"},
        {"\x1b\x03", "1B 03"},                 // ESC, then Ctrl+C
        {"\xc3\xa4", "C3 A4"},                 // UTF-8 letters are plain bytes
        {"\x1b[B\x1b[B\x1b[Bq", "x50 x50 x50 q"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode({c.bytes}), c.keys) << c.bytes;
}

// Ctrl+Space and Ctrl+@ send byte 0: a key without a character, so that the byte after it
// can never pass for an extended code (P would be Down, Q PgDn, O End, s Ctrl+Left).
TEST(Keys, ByteZeroIsAKeyOfItsOwn) {
    EXPECT_EQ(decode({std::string("\0P\0Q\0O\0s", 8)}), "xFF P xFF Q xFF O xFF s");
    EXPECT_EQ(decode({std::string("\0", 1), "H"}), "xFF H");
    EXPECT_EQ(decode({std::string("\x1b\0", 2)}), "1B xFF");
    EXPECT_EQ(decode({std::string("\x1b[\0A", 4)}), "xFF xFF A");
}

// Every byte from 0x80 on is a key with its own code, whether char is signed (x86-64)
// or unsigned (ARM), alone and right after a key sequence.
TEST(Keys, EveryByteFrom0x80IsAPlainKey) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        char code[4];
        std::snprintf(code, sizeof code, "%02X", b);
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(decode({byte + "q"}), std::string(code) + " q") << code;
        EXPECT_EQ(decode({"\x1b[A" + byte}), "x48 " + std::string(code)) << code;
    }
}

TEST(Keys, EndlessParametersAreSkippedInBoundedSpace) {
    std::string flood = "\x1b[";
    flood += std::string(10000, '1');
    EXPECT_EQ(decode({flood, "~q"}), "xFF q");
    EXPECT_EQ(decode({flood + "~\x1b[A"}), "xFF x48");
    EXPECT_EQ(decode({"\x1bO" + std::string(10000, ';') + "t\x1b[A"}), "xFF x48");
}

TEST(Keys, DelaysAreLongerInsideASequence) {
    key_decoder::reset();
    key_decoder::push("\x1b", 1);
    platform::keys::Key key{};
    EXPECT_FALSE(key_decoder::take(key, false));
    EXPECT_EQ(key_decoder::delay_ms(), key_decoder::escape_delay_ms);
    key_decoder::push("[", 1);
    EXPECT_FALSE(key_decoder::take(key, false));
    EXPECT_EQ(key_decoder::delay_ms(), key_decoder::sequence_delay_ms);
    static_assert(key_decoder::sequence_delay_ms > key_decoder::escape_delay_ms, "a sequence gets longer than a lone ESC");
    key_decoder::push("A", 1);
    ASSERT_TRUE(key_decoder::take(key, false));
    EXPECT_EQ(describe(key), "x48");
    // ESC twice may still be Alt and a cursor key, but is decided as soon as a lone ESC.
    key_decoder::push("\x1b\x1b", 2);
    EXPECT_FALSE(key_decoder::take(key, false));
    EXPECT_EQ(key_decoder::delay_ms(), key_decoder::escape_delay_ms);
}

TEST(Keys, LearnedSequences) {
    key_decoder::reset();
    EXPECT_TRUE(key_decoder::learn("\x1b[1z", keys::code_up));
    EXPECT_TRUE(key_decoder::learn("\x1bOe", keys::code_control_right));
    EXPECT_TRUE(key_decoder::learn("\x1b" "A", keys::code_page_up));  // VT52 style: ESC and a letter
    EXPECT_FALSE(key_decoder::learn("\x1b[1z", keys::code_down));     // the first meaning stays
    EXPECT_FALSE(key_decoder::learn("\x1bOq", keys::code_home));      // the built-in meaning stays: End
    EXPECT_FALSE(key_decoder::learn("\x1b[1;5", keys::code_left));    // not whole
    EXPECT_FALSE(key_decoder::learn("\x1b[1~x", keys::code_left));    // more than one sequence
    EXPECT_FALSE(key_decoder::learn("\x1b", keys::code_left));        // the ESC key
    EXPECT_FALSE(key_decoder::learn("\x1b\x1b[D", keys::code_left));
    EXPECT_FALSE(key_decoder::learn("\b", keys::code_left));          // no escape sequence
    EXPECT_FALSE(key_decoder::learn("", keys::code_left));
    EXPECT_FALSE(key_decoder::learn("\x1b[" + std::string(key_decoder::longest_learned, '1') + "z", keys::code_left));
    EXPECT_EQ(decode_learned({"\x1b[1z\x1bOe\x1b" "A\x1bOq\x1b[2z"}), "x48 x74 x49 x4F xFF");
    // The keys are learned at start; more than the table holds are refused, not stored.
    int taken = 3;
    for (int i = 0; i < 100; ++i) taken += key_decoder::learn("\x1b[" + std::to_string(100 + i) + "z", keys::code_down);
    EXPECT_EQ(taken, static_cast<int>(key_decoder::learned_capacity));
    EXPECT_EQ(decode_learned({"\x1b[1z"}), "x48");
    EXPECT_EQ(decode({"\x1b[1z"}), "xFF"); // reset forgets them
}
