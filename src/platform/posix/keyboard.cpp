#include "platform/keyboard.h"

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/posix/tty.h"
#include "platform/renderer.h"
#include "platform/terminal.h"

namespace platform::keyboard {
namespace {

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
    char bytes[key_decoder::queue_capacity];
    const std::size_t count = terminal::read_input(bytes, key_decoder::room());
    if (count == 0) return false;
    key_decoder::push(bytes, count);
    return true;
}

// Waits until the decoder has a whole key; false when the input ends first.
bool next_key(key_decoder::Key& key) {
    for (;;) {
        if (key_decoder::take(key, false)) return true;
        if (!terminal::input_pending()) bring_screen_up_to_date();
        const int timeout = key_decoder::empty() ? -1 : key_decoder::delay_ms();
        switch (terminal::wait_for_input(timeout)) {
        case terminal::Wait::timeout:
            if (key_decoder::take(key, true)) return true;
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
    key_decoder::Key key{false, keys::escape};
    if (state.input_ended || !next_key(key)) {
        state.input_ended = true;
        return keys::escape;
    }
    if (!key.extended && key.code == keys::control_c) terminal::break_off();
    if (!key.extended) return key.code;
    state.extended_waiting = true;
    state.extended_code = key.code;
    return 0;
}

void reset() {
    state = State{};
    key_decoder::reset();
}

} // namespace platform::keyboard
