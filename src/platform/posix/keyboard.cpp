#include "platform/keyboard.h"

#include "platform/posix/key_decoder.h"
#include "platform/posix/terminfo.h"
#include "platform/posix/system.h"
#include "platform/renderer.h"

namespace platform::keyboard::backend {
namespace {

namespace key_decoder = posix::key_decoder;
namespace terminfo = posix::terminfo;

struct State {
    Key taken{};             // a key taken from the decoder to see whether one is waiting
    bool key_taken = false;
    bool input_ended = false; // seen by key_waiting(); next_key() says so
    bool terminal_keys_learned = false;
};

State state;

struct TerminalKey {
    const char* capability;
    unsigned char code;
};

// The terminfo key strings that name a key the viewer knows. The keypad's corners and
// centre (ka1 ... kc3) are its 7, 9, 5, 1 and 3, which are Home, PgUp, the centre,
// End and PgDn without NumLock.
constexpr TerminalKey terminal_keys[] = {
    {"kcuu1", keys::code_up},        {"kcud1", keys::code_down},
    {"kcub1", keys::code_left},      {"kcuf1", keys::code_right},
    {"khome", keys::code_home},      {"kend", keys::code_end},
    {"kpp", keys::code_page_up},     {"knp", keys::code_page_down},
    {"kLFT5", keys::code_control_left}, {"kRIT5", keys::code_control_right},
    {"ka1", keys::code_home},        {"ka3", keys::code_page_up},
    {"kb2", keys::code_centre},
    {"kc1", keys::code_end},         {"kc3", keys::code_page_down},
};

// Adds what the user's terminal sends for its keys to the built-in spellings.
void learn_terminal_keys() {
    state.terminal_keys_learned = true;
    if (!terminfo::load()) return;
    for (const TerminalKey& key : terminal_keys) key_decoder::learn(terminfo::string(key.capability), key.code);
}

// Reads what the terminal has; false when the input has ended or failed.
bool read_more() {
    char bytes[key_decoder::queue_capacity];
    const std::size_t count = terminal::read_input(bytes, key_decoder::room());
    if (count == 0) return false;
    key_decoder::push(bytes, count);
    return true;
}

// A whole key from the decoder, without waiting; the one taken by key_waiting() first.
bool take_decoded(Key& key, bool timed_out) {
    if (state.key_taken) {
        state.key_taken = false;
        key = state.taken;
        return true;
    }
    return key_decoder::take(key, timed_out);
}

// The Linux console sends the same bytes for a cursor key with Ctrl as without.
Next decoded(Key& key) {
    if (key.extended && terminal::control_held()) key.code = keys::with_modifiers(key.code, {.control = true});
    return Next::key;
}

void learn_terminal_keys_once() {
    if (!state.terminal_keys_learned) learn_terminal_keys();
}

} // namespace

Next next_key(Key& key) {
    learn_terminal_keys_once();
    if (take_decoded(key, false)) return decoded(key);
    if (state.input_ended) return Next::ended;
    const int timeout = key_decoder::empty() ? -1 : key_decoder::delay_ms();
    switch (terminal::wait_for_input(timeout)) {
    case terminal::Wait::timeout:
        return key_decoder::take(key, true) ? decoded(key) : Next::nothing;
    case terminal::Wait::resized:
    case terminal::Wait::resumed:
        renderer::invalidate();
        return Next::nothing;
    case terminal::Wait::input:
        if (!read_more()) return Next::ended;
        return key_decoder::take(key, false) ? decoded(key) : Next::nothing;
    }
    return Next::nothing;
}

// Whatever has arrived goes to the decoder, so that only a whole key counts: the start of
// one whose rest is still on its way must not hold back the page of the key before it.
bool key_waiting() {
    for (;;) {
        if (state.key_taken || state.input_ended) return true;
        // The terminal's key strings are needed only once there are bytes to decode: the
        // first frame does not wait for them.
        if (!key_decoder::empty()) {
            learn_terminal_keys_once();
            state.key_taken = key_decoder::take(state.taken, false);
            if (state.key_taken) return true;
        }
        if (key_decoder::room() == 0 || !terminal::input_pending()) return false;
        if (!read_more()) state.input_ended = true;
    }
}

void reset() {
    state = State{};
    key_decoder::reset();
}

} // namespace platform::keyboard::backend
