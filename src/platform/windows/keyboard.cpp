#include "platform/keyboard.h"

#include "platform/renderer.h"
#include "platform/windows/system.h"
#include "platform/windows/key_records.h"

namespace platform::keyboard::backend {
namespace {

namespace kr = windows::key_records;

static_assert(kr::vk_escape == VK_ESCAPE && kr::vk_prior == VK_PRIOR && kr::vk_next == VK_NEXT &&
              kr::vk_end == VK_END && kr::vk_home == VK_HOME && kr::vk_left == VK_LEFT && kr::vk_up == VK_UP &&
              kr::vk_right == VK_RIGHT && kr::vk_down == VK_DOWN && kr::vk_menu == VK_MENU &&
              kr::vk_shift == VK_SHIFT && kr::vk_control == VK_CONTROL && kr::vk_capital == VK_CAPITAL &&
              kr::vk_numlock == VK_NUMLOCK && kr::vk_scroll == VK_SCROLL && kr::vk_lwin == VK_LWIN &&
              kr::vk_rwin == VK_RWIN && kr::vk_lshift == VK_LSHIFT && kr::vk_rmenu == VK_RMENU &&
              kr::vk_space == VK_SPACE && kr::vk_f1 == VK_F1 && kr::vk_clear == VK_CLEAR);
static_assert(kr::right_alt_pressed == RIGHT_ALT_PRESSED && kr::left_alt_pressed == LEFT_ALT_PRESSED &&
              kr::right_ctrl_pressed == RIGHT_CTRL_PRESSED && kr::left_ctrl_pressed == LEFT_CTRL_PRESSED &&
              kr::shift_pressed == SHIFT_PRESSED);

constexpr DWORD record_capacity = 16;

struct State {
    INPUT_RECORD records[record_capacity];
    DWORD count = 0; // records read
    DWORD next = 0;  // the first not yet looked at
    Key taken{};     // a key taken from the records to see whether one is waiting
    bool key_taken = false;
    Key repeated{};
    unsigned repeats = 0; // more of the same key: a held key's records may carry a count
};

State state;

bool events_waiting(HANDLE input) {
    DWORD count = 0;
    return input != nullptr && ::GetNumberOfConsoleInputEvents(input, &count) && count > 0;
}

// The next key among the records read; false when they hold none.
bool key_from_records(Key& key) {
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

// Reads the next records, waiting for them when there are none; false when the input has
// ended or failed.
bool read_records() {
    const HANDLE input = windows::keyboard_input();
    state.next = state.count = 0;
    return input != nullptr && ::ReadConsoleInputW(input, state.records, record_capacity, &state.count) &&
           state.count > 0;
}

} // namespace

Next next_key(Key& key) {
    if (state.key_taken) {
        state.key_taken = false;
        key = state.taken;
        return Next::key;
    }
    if (state.repeats > 0) {
        --state.repeats;
        key = state.repeated;
        return Next::key;
    }
    // Records left from the last read first: a wait comes only after they are all seen.
    if (state.next < state.count) return key_from_records(key) ? Next::key : Next::nothing;
    if (!read_records()) return Next::ended;
    return key_from_records(key) ? Next::key : Next::nothing;
}

// Records that make no key (a key going up, a resize) are read and dealt with here, so
// that only a key counts as waiting.
bool key_waiting() {
    if (state.key_taken || state.repeats > 0) return true;
    for (;;) {
        if (key_from_records(state.taken)) return state.key_taken = true;
        if (!events_waiting(windows::keyboard_input()) || !read_records()) return false;
    }
}

void reset() { state = State{}; }

} // namespace platform::keyboard::backend
