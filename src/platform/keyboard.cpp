#include "platform/keyboard.h"

#include "platform/console.h"
#include "platform/renderer.h"
#include "platform/terminal.h"

namespace platform::keyboard {
namespace {

struct State {
    bool input_ended = false;
};

State state;

} // namespace

void show_screen() {
    if (console::direct_mode()) renderer::flush();
}

Key read_key() {
    while (!state.input_ended) {
        // The one place the program waits, and so the one place a frame goes out: a key
        // already waiting would only change the screen again.
        if (!backend::key_waiting()) show_screen();
        Key key{};
        switch (backend::next_key(key)) {
        case backend::Next::key:
            if (!key.extended && key.code == keys::control_c) terminal::break_off();
            return key;
        case backend::Next::nothing:
            break;
        case backend::Next::ended:
            state.input_ended = true;
            break;
        }
    }
    return {false, keys::escape};
}

bool key_waiting() { return !state.input_ended && backend::key_waiting(); }

void reset() {
    state = State{};
    backend::reset();
}

} // namespace platform::keyboard
