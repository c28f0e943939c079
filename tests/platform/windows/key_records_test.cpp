#include <gtest/gtest.h>

#include <string>

#include "platform/windows/key_records.h"

#include "../key_text.h"

namespace kr = platform::windows::key_records;

using testing_support::key_text;

namespace {

std::string describe(const kr::KeyRecord& record) {
    platform::keys::Key key{};
    return key_text(kr::pc_key(record, key), key);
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
