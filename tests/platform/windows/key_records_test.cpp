#include <gtest/gtest.h>

#include <string>

#include "platform/key_decoder.h"
#include "platform/windows/key_records.h"

namespace kr = platform::windows::key_records;
namespace key_decoder = platform::key_decoder;

namespace {

// "61" for a character byte, "x48" for an extended code, "-" for no key.
std::string describe(const kr::KeyRecord& record) {
    platform::keys::Key key{};
    if (!kr::pc_key(record, key)) return "-";
    char text[8];
    std::snprintf(text, sizeof text, key.extended ? "x%02X" : "%02X", key.code);
    return text;
}

constexpr unsigned long ctrl = kr::left_ctrl_pressed;
constexpr unsigned long right_ctrl = kr::right_ctrl_pressed;
constexpr unsigned long alt = kr::left_alt_pressed;
constexpr unsigned long alt_gr = kr::left_ctrl_pressed | kr::right_alt_pressed;
constexpr unsigned long shift = kr::shift_pressed;

} // namespace

TEST(KeyRecords, MapToThePcKeys) {
    const struct {
        kr::KeyRecord record;
        const char* key;
    } cases[] = {
        {{true, kr::vk_up, 0, 0}, "x48"},
        {{true, kr::vk_down, 0, 0}, "x50"},
        {{true, kr::vk_prior, 0, 0}, "x49"},
        {{true, kr::vk_next, 0, 0}, "x51"},
        {{true, kr::vk_home, 0, 0}, "x47"},
        {{true, kr::vk_end, 0, 0}, "x4F"},
        {{true, kr::vk_left, 0, 0}, "x4B"},
        {{true, kr::vk_right, 0, 0}, "x4D"},
        {{true, kr::vk_left, 0, ctrl}, "x73"},
        {{true, kr::vk_right, 0, right_ctrl}, "x74"},
        {{true, kr::vk_down, 0, shift}, "x50"},
        // With other modifiers: the PC's own codes, which move nothing; AltGr is no key.
        {{true, kr::vk_up, 0, ctrl}, "x8D"},
        {{true, kr::vk_end, 0, ctrl}, "x75"},
        {{true, kr::vk_left, 0, alt}, "x9B"},
        {{true, kr::vk_left, 0, alt_gr}, "xFF"},
        {{true, kr::vk_clear, 0, 0}, "x4C"}, // the keypad's 5 without NumLock
        // ESC, with or without its character; Ctrl+[ is ESC too.
        {{true, kr::vk_escape, 0x1B, 0}, "1B"},
        {{true, kr::vk_escape, 0, 0}, "1B"},
        {{true, 0xDB, 0x1B, ctrl}, "1B"},
        // Characters as their code page 437 bytes.
        {{true, 'A', u'a', 0}, "61"},
        {{true, 'C', 3, ctrl}, "03"},
        {{true, 0xDE, u'ä', 0}, "84"},
        {{true, 'E', u'€', alt_gr}, "3F"},
        {{true, 'Q', u'@', alt_gr}, "40"},
        {{true, 0x68, u'8', 0}, "38"}, // keypad 8 with NumLock on
        {{true, 'X', u'x', alt}, "xFF"},
        // Alt and keypad digits: the character comes as Alt goes up.
        {{false, kr::vk_menu, u'ä', 0}, "84"},
        {{false, kr::vk_menu, 0, 0}, "-"},
        // A character beyond the BMP is one "?".
        {{true, 0, 0xD83D, 0}, "-"},
        {{true, 0, 0xDE00, 0}, "3F"},
        // Keys going up, and modifiers alone, are no keys.
        {{false, kr::vk_down, 0, 0}, "-"},
        {{false, 'A', u'a', 0}, "-"},
        {{true, kr::vk_shift, 0, shift}, "-"},
        {{true, kr::vk_control, 0, ctrl}, "-"},
        {{true, kr::vk_menu, 0, alt}, "-"},
        {{true, kr::vk_capital, 0, 0}, "-"},
        {{true, kr::vk_rmenu, 0, alt_gr}, "-"},
        // Keys the viewer has no use for: never ESC, never a move.
        {{true, kr::vk_f1, 0, 0}, "xFF"},
        {{true, kr::vk_space, 0, ctrl}, "xFF"},
        {{true, 0, 0, 0}, "xFF"}, // a sequence the console could not name
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.record), c.key) << "vk " << c.record.virtual_key << " char " << int(c.record.character)
                                             << " state " << c.record.control_state << " down " << c.record.key_down;
}

namespace {

// A cursor key as xterm sends it (its final byte, or its number before "~") and as the
// Windows console reports it, with the PC's codes for it: plain, with Shift, Ctrl, Alt,
// Ctrl+Shift, and Ctrl+Alt.
struct CursorKeyCase {
    const char* name;
    const char* xterm; // "A": ESC [ A and ESC [ 1 ; m A; "5~": ESC [ 5 ~ and ESC [ 5 ; m ~
    unsigned short virtual_key;
    unsigned char codes[6];
};

constexpr CursorKeyCase cursor_key_cases[] = {
    {"Up", "A", kr::vk_up, {0x48, 0x48, 0x8D, 0x98, 0x8D, 0xFF}},
    {"Down", "B", kr::vk_down, {0x50, 0x50, 0x91, 0xA0, 0x91, 0xFF}},
    {"Right", "C", kr::vk_right, {0x4D, 0x4D, 0x74, 0x9D, 0x74, 0xFF}},
    {"Left", "D", kr::vk_left, {0x4B, 0x4B, 0x73, 0x9B, 0x73, 0xFF}},
    {"Home", "H", kr::vk_home, {0x47, 0x47, 0x77, 0x97, 0x77, 0xFF}},
    {"End", "F", kr::vk_end, {0x4F, 0x4F, 0x75, 0x9F, 0x75, 0xFF}},
    {"PgUp", "5~", kr::vk_prior, {0x49, 0x49, 0x84, 0x99, 0x84, 0xFF}},
    {"PgDn", "6~", kr::vk_next, {0x51, 0x51, 0x76, 0xA1, 0x76, 0xFF}},
    {"keypad 5", "E", kr::vk_clear, {0x4C, 0x4C, 0x8F, 0xFF, 0x8F, 0xFF}},
};

// The modifiers of the columns above: xterm's parameter, and the console's key state.
constexpr struct {
    const char* name;
    int xterm_parameter; // 1 + Shift 1, Alt 2, Ctrl 4
    unsigned long control_state;
} modifier_columns[] = {
    {"", 1, 0},
    {"Shift+", 2, kr::shift_pressed},
    {"Ctrl+", 5, kr::right_ctrl_pressed},
    {"Alt+", 3, kr::left_alt_pressed},
    {"Ctrl+Shift+", 6, kr::left_ctrl_pressed | kr::shift_pressed},
    {"Ctrl+Alt+", 7, kr::left_ctrl_pressed | kr::left_alt_pressed},
};

std::string xterm_sequence(const CursorKeyCase& key, int parameter) {
    const std::string form = key.xterm;
    const bool numbered = form.back() == '~';
    const std::string number = numbered ? form.substr(0, form.size() - 1) : "1";
    if (parameter == 1) return "\x1b[" + form;
    return "\x1b[" + number + ";" + std::to_string(parameter) + (numbered ? "~" : form);
}

// The one key the decoder makes of the bytes, as "x48"; "-" for none or more than one.
std::string decoded(const std::string& bytes) {
    key_decoder::reset();
    key_decoder::push(bytes.data(), bytes.size());
    platform::keys::Key key{};
    if (!key_decoder::take(key, false) || !key_decoder::empty() || !key.extended) return "-";
    char text[8];
    std::snprintf(text, sizeof text, "x%02X", key.code);
    return text;
}

} // namespace

// The same key gives the same PC code on every backend: the POSIX decoder and the Windows
// key records against one table of the PC's codes.
TEST(PcKeys, BothBackendsGiveThePcCodes) {
    for (const CursorKeyCase& key : cursor_key_cases)
        for (std::size_t column = 0; column < std::size(modifier_columns); ++column) {
            const auto& modifiers = modifier_columns[column];
            char expected[8];
            std::snprintf(expected, sizeof expected, "x%02X", key.codes[column]);
            const std::string name = std::string(modifiers.name) + key.name;
            EXPECT_EQ(decoded(xterm_sequence(key, modifiers.xterm_parameter)), expected) << "POSIX " << name;
            EXPECT_EQ(describe({true, key.virtual_key, 0, modifiers.control_state}), expected) << "Windows " << name;
        }
}
