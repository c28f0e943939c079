#include "platform/keyboard.h"

#include "platform/console.h"
#include "platform/renderer.h"
#include "platform/terminal.h"
#include "platform/windows/console_handles.h"
#include "platform/windows/key_records.h"

namespace platform::keyboard {
namespace {

namespace kr = key_records;

static_assert(kr::vk_escape == VK_ESCAPE && kr::vk_prior == VK_PRIOR && kr::vk_next == VK_NEXT &&
              kr::vk_end == VK_END && kr::vk_home == VK_HOME && kr::vk_left == VK_LEFT && kr::vk_up == VK_UP &&
              kr::vk_right == VK_RIGHT && kr::vk_down == VK_DOWN && kr::vk_menu == VK_MENU &&
              kr::vk_shift == VK_SHIFT && kr::vk_control == VK_CONTROL && kr::vk_capital == VK_CAPITAL &&
              kr::vk_numlock == VK_NUMLOCK && kr::vk_scroll == VK_SCROLL && kr::vk_lwin == VK_LWIN &&
              kr::vk_rwin == VK_RWIN && kr::vk_lshift == VK_LSHIFT && kr::vk_rmenu == VK_RMENU &&
              kr::vk_space == VK_SPACE && kr::vk_f1 == VK_F1);
static_assert(kr::right_alt_pressed == RIGHT_ALT_PRESSED && kr::left_alt_pressed == LEFT_ALT_PRESSED &&
              kr::right_ctrl_pressed == RIGHT_CTRL_PRESSED && kr::left_ctrl_pressed == LEFT_CTRL_PRESSED &&
              kr::shift_pressed == SHIFT_PRESSED);

constexpr DWORD record_capacity = 16;

struct State {
    INPUT_RECORD records[record_capacity];
    DWORD count = 0; // records read
    DWORD next = 0;  // the first not yet looked at
    kr::PcKey repeated{};
    unsigned repeats = 0; // more of the same key: a held key's records may carry a count
    bool extended_waiting = false;
    unsigned char extended_code = 0;
    bool input_ended = false;
};

State state;

void bring_screen_up_to_date() {
    if (console::direct_mode()) renderer::flush();
}

bool keys_waiting(HANDLE input) {
    DWORD count = 0;
    return ::GetNumberOfConsoleInputEvents(input, &count) && count > 0;
}

// The next key among the records read; false when they hold none.
bool key_from_records(kr::PcKey& key) {
    while (state.next < state.count) {
        const INPUT_RECORD& record = state.records[state.next++];
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) renderer::invalidate();
        if (record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
        const kr::KeyRecord plain{k.bKeyDown != 0, k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar),
                                  k.dwControlKeyState};
        if (!kr::pc_key(plain, key)) continue;
        state.repeated = key;
        state.repeats = k.wRepeatCount > 1 ? k.wRepeatCount - 1u : 0u;
        return true;
    }
    return false;
}

// Waits until a whole key has come; false when the input has ended or failed.
bool next_key(kr::PcKey& key) {
    const HANDLE input = terminal::keyboard_input();
    if (input == nullptr) return false;
    for (;;) {
        if (state.repeats > 0) {
            --state.repeats;
            key = state.repeated;
            return true;
        }
        if (key_from_records(key)) return true;
        if (!keys_waiting(input)) bring_screen_up_to_date();
        state.next = state.count = 0;
        if (!::ReadConsoleInputW(input, state.records, record_capacity, &state.count) || state.count == 0) return false;
    }
}

} // namespace

unsigned char read_key() {
    if (state.extended_waiting) {
        state.extended_waiting = false;
        return state.extended_code;
    }
    kr::PcKey key{false, keys::escape};
    if (state.input_ended || !next_key(key)) {
        state.input_ended = true;
        return keys::escape;
    }
    if (!key.extended && key.code == keys::control_c) terminal::break_off();
    if (!key.extended) return key.code;
    state.extended_waiting = true;
    state.extended_code = key.code;
    return keys::extended_prefix;
}

void reset() { state = State{}; }

} // namespace platform::keyboard
