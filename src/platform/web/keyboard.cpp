#include "platform/keyboard.h"

#include <emscripten.h>

#include "platform/console.h"
#include "platform/renderer.h"
#include "platform/terminal.h"
#include "platform/web/key_events.h"
#include "platform/web/page_calls.h"

namespace platform::keyboard {
namespace {

constexpr int queue_capacity = 64;       // keys typed ahead; more are dropped
constexpr int key_text_capacity = 32;    // a KeyboardEvent's key, as UTF-8 with its zero

struct State {
    key_events::PcKey queue[queue_capacity];
    int first = 0;
    int count = 0;
    bool extended_waiting = false;
    unsigned char extended_code = 0;
    char key_text[key_text_capacity] = {};
};

State state;

void push(key_events::PcKey key) {
    if (state.count == queue_capacity) return;
    state.queue[(state.first + state.count) % queue_capacity] = key;
    ++state.count;
}

key_events::PcKey pop() {
    const key_events::PcKey key = state.queue[state.first];
    state.first = (state.first + 1) % queue_capacity;
    --state.count;
    return key;
}

void bring_screen_up_to_date() {
    if (console::direct_mode()) renderer::flush();
}

} // namespace

unsigned char read_key() {
    if (state.extended_waiting) {
        state.extended_waiting = false;
        return state.extended_code;
    }
    while (state.count == 0) {
        bring_screen_up_to_date();
        page_calls::wait_for_key();
    }
    const key_events::PcKey key = pop();
    if (!key.extended && key.code == keys::control_c) terminal::break_off();
    if (!key.extended) return key.code;
    state.extended_waiting = true;
    state.extended_code = key.code;
    return keys::extended_prefix;
}

void reset() { state = State{}; }

} // namespace platform::keyboard

// The page's keydown handler writes the event's key here and then calls
// blatter_key_event, which queues the PC key; its answer says whether the key was
// the program's (and so not the browser's).
extern "C" {

EMSCRIPTEN_KEEPALIVE char* blatter_key_text() { return platform::keyboard::state.key_text; }

EMSCRIPTEN_KEEPALIVE int blatter_key_event(int ctrl, int alt, int meta) {
    using namespace platform;
    keyboard::state.key_text[keyboard::key_text_capacity - 1] = '\0';
    const key_events::KeyEvent event{keyboard::state.key_text, ctrl != 0, alt != 0, meta != 0};
    key_events::PcKey key{};
    if (!key_events::pc_key(event, key)) return 0;
    keyboard::push(key);
    return 1;
}

}
