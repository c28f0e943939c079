#include "platform/keyboard.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/renderer.h"
#include "platform/terminal.h"

namespace platform::keyboard {
namespace {

constexpr unsigned char byte_control_c = 3;
constexpr unsigned char byte_escape = 27;

struct State {
    bool extended_waiting = false;
    unsigned char extended_code = 0;
    bool input_ended = false;
};

State state;

void bring_screen_up_to_date() {
    if (console::direct_mode()) renderer::flush();
}

// Reads what the terminal has; false when the input has ended or failed.
bool read_more() {
    char bytes[keys::queue_capacity];
    const std::size_t count = terminal::read_input(bytes, keys::room());
    if (count == 0) return false;
    keys::push(bytes, count);
    return true;
}

// Waits until the decoder has a whole key; false when the input ends first.
bool next_key(keys::Key& key) {
    for (;;) {
        if (keys::take(key, false)) return true;
        if (!terminal::input_pending()) bring_screen_up_to_date();
        const int timeout = keys::empty() ? -1 : keys::delay_ms();
        switch (terminal::wait_for_input(timeout)) {
        case terminal::Wait::timeout:
            if (keys::take(key, true)) return true;
            break;
        case terminal::Wait::resized:
        case terminal::Wait::resumed:
            renderer::invalidate();
            break;
        case terminal::Wait::input:
            if (!read_more()) return false;
            break;
        }
    }
}

} // namespace

unsigned char read_key() {
    if (state.extended_waiting) {
        state.extended_waiting = false;
        return state.extended_code;
    }
    keys::Key key{false, byte_escape};
    if (state.input_ended || !next_key(key)) {
        state.input_ended = true;
        return byte_escape;
    }
    if (!key.extended && key.code == byte_control_c) terminal::break_off();
    if (!key.extended) return key.code;
    state.extended_waiting = true;
    state.extended_code = key.code;
    return 0;
}

void reset() {
    state = State{};
    keys::reset();
}

} // namespace platform::keyboard
