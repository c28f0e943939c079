#include "platform/keyboard.h"

#include <emscripten.h>

#include "platform/console.h"
#include "platform/web/display.h"
#include "platform/web/key_events.h"
#include "platform/web/pointer_keys.h"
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

// Queues a motion as that many cursor keys; returns how many.
int push_motion(web::pointer_keys::Motion motion) {
    const int before = state.count;
    for (int i = 0; i < motion.lines; ++i) push({true, keys::code_down});
    for (int i = 0; i > motion.lines; --i) push({true, keys::code_up});
    for (int i = 0; i < motion.columns; ++i) push({true, keys::code_left});
    for (int i = 0; i > motion.columns; --i) push({true, keys::code_right});
    return state.count - before;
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

void reset() {
    state = State{};
    web::pointer_keys::reset();
}

} // namespace platform::keyboard::backend

// The page's keydown handler writes the event's key here and then calls
// blatter_key_event, which queues the PC key; its answer: 0 for no PC key, 1 for a key
// the browser keeps too, 2 for one the page takes from the browser.
extern "C" {

EMSCRIPTEN_KEEPALIVE char* blatter_key_text() { return platform::keyboard::backend::state.key_text; }

EMSCRIPTEN_KEEPALIVE int blatter_key_event(int shift, int ctrl, int alt, int meta) {
    namespace backend = platform::keyboard::backend;
    backend::state.key_text[backend::key_text_capacity - 1] = '\0';
    const platform::web::key_events::KeyEvent event{backend::state.key_text, shift != 0, ctrl != 0, alt != 0, meta != 0};
    platform::keys::Key key{};
    if (!platform::web::key_events::pc_key(event, key)) return 0;
    backend::push(key);
    return platform::web::key_events::taken_from_browser(key) ? 2 : 1;
}

}

// The page's pointer handlers: a drag's moves, a wheel's turns and a tap on the screen
// become keys in the same queue. Each answers how many keys it queued, so that the page
// wakes the program only for them. They are the viewer's only while its screen is shown.
extern "C" {

EMSCRIPTEN_KEEPALIVE void blatter_drag_start() { platform::web::pointer_keys::start_drag(); }

EMSCRIPTEN_KEEPALIVE int blatter_drag(double dx, double dy, double cell_width, double cell_height) {
    namespace backend = platform::keyboard::backend;
    if (!platform::web::display::full_screen_shown()) return 0;
    return backend::push_motion(platform::web::pointer_keys::drag_by(dx, dy, cell_width, cell_height));
}

EMSCRIPTEN_KEEPALIVE int blatter_wheel(double dx, double dy, int unit, int shift) {
    namespace backend = platform::keyboard::backend;
    namespace pk = platform::web::pointer_keys;
    if (!platform::web::display::full_screen_shown()) return 0;
    const auto wheel_unit = unit == 1 ? pk::WheelUnit::lines : unit == 2 ? pk::WheelUnit::pages : pk::WheelUnit::pixels;
    return backend::push_motion(pk::wheel_by(dx, dy, wheel_unit, shift != 0));
}

EMSCRIPTEN_KEEPALIVE int blatter_tap(double x, double y, double width, double height) {
    namespace backend = platform::keyboard::backend;
    namespace console = platform::console;
    if (!platform::web::display::full_screen_shown()) return 0;
    int column = 0, row = 0;
    if (!platform::web::pointer_keys::cell_at(x, y, width, height, column, row) || row != console::screen_rows) return 0;
    char key_bar[console::screen_columns];
    for (int c = 1; c <= console::screen_columns; ++c) key_bar[c - 1] = static_cast<char>(console::cell(c, row).byte);
    platform::keys::Key key{};
    if (!platform::web::pointer_keys::tapped_key({key_bar, sizeof key_bar}, column, key)) return 0;
    const int before = backend::state.count;
    backend::push(key);
    return backend::state.count - before;
}

}
