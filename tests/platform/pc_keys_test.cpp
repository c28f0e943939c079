#include <gtest/gtest.h>

#include <string>

#include "platform/posix/key_decoder.h"
#include "platform/windows/key_records.h"

#include "key_text.h"

namespace key_decoder = platform::posix::key_decoder;
namespace kr = platform::windows::key_records;
using testing_support::key_text;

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

// The one extended key the decoder makes of the bytes, as "x48"; "-" for none or more than one.
std::string decoded(const std::string& bytes) {
    key_decoder::reset();
    key_decoder::push(bytes.data(), bytes.size());
    platform::keys::Key key{};
    const bool one = key_decoder::take(key, false) && key_decoder::empty() && key.extended;
    return key_text(one, key);
}

std::string described(const kr::KeyRecord& record) {
    platform::keys::Key key{};
    return key_text(kr::pc_key(record, key), key);
}

} // namespace

// The same key gives the same PC code on every backend: the POSIX decoder and the Windows
// key records against one table of the PC's codes.
TEST(PcKeys, BothBackendsGiveThePcCodes) {
    for (const CursorKeyCase& key : cursor_key_cases)
        for (std::size_t column = 0; column < std::size(modifier_columns); ++column) {
            const auto& modifiers = modifier_columns[column];
            const std::string expected = key_text(true, {true, key.codes[column]});
            const std::string name = std::string(modifiers.name) + key.name;
            EXPECT_EQ(decoded(xterm_sequence(key, modifiers.xterm_parameter)), expected) << "POSIX " << name;
            EXPECT_EQ(described({true, key.virtual_key, 0, modifiers.control_state}), expected) << "Windows " << name;
        }
}
