#include "platform/keyboard.h"

#include <emscripten.h>

#include "platform/web/key_events.h"
#include "platform/web/system.h"

namespace platform::keyboard::backend {
namespace {

constexpr int queue_capacity = 64;    // keys typed ahead; more are dropped
constexpr int key_text_capacity = 32; // a KeyboardEvent's key, as UTF-8 with its zero

struct State {
    Key queue[queue_capacity];
    int first = 0;
    int count = 0;
    char key_text[key_text_capacity] = {};
};

State state;

void push(Key key) {
    if (state.count == queue_capacity) return;
    state.queue[(state.first + state.count) % queue_capacity] = key;
    ++state.count;
}

Key pop() {
    const Key key = state.queue[state.first];
    state.first = (state.first + 1) % queue_capacity;
    --state.count;
    return key;
}

} // namespace

// The page's key events come while the program waits; the input never ends.
Next next_key(Key& key) {
    if (state.count == 0) web::page_calls::wait_for_key();
    if (state.count == 0) return Next::nothing;
    key = pop();
    return Next::key;
}

bool key_waiting() { return state.count > 0; }

void reset() { state = State{}; }

} // namespace platform::keyboard::backend

// The page's keydown handler writes the event's key here and then calls
// blatter_key_event, which queues the PC key; its answer says whether the key was
// the program's (and so not the browser's).
extern "C" {

EMSCRIPTEN_KEEPALIVE char* blatter_key_text() { return platform::keyboard::backend::state.key_text; }

EMSCRIPTEN_KEEPALIVE int blatter_key_event(int shift, int ctrl, int alt, int meta) {
    namespace backend = platform::keyboard::backend;
    backend::state.key_text[backend::key_text_capacity - 1] = '\0';
    const platform::web::key_events::KeyEvent event{backend::state.key_text, shift != 0, ctrl != 0, alt != 0, meta != 0};
    platform::keys::Key key{};
    if (!platform::web::key_events::pc_key(event, key)) return 0;
    backend::push(key);
    return 1;
}

}
