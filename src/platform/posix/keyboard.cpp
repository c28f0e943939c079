#include "platform/keyboard.h"

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/posix/terminfo.h"
#include "platform/posix/tty.h"
#include "platform/renderer.h"
#include "platform/terminal.h"

namespace platform::keyboard {
namespace {

struct State {
    bool extended_waiting = false;
    unsigned char extended_code = 0;
    bool input_ended = false;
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
    if (!state.terminal_keys_learned) learn_terminal_keys();
    key_decoder::Key key{false, keys::escape};
    if (state.input_ended || !next_key(key)) {
        state.input_ended = true;
        return keys::escape;
    }
    if (!key.extended && key.code == keys::control_c) terminal::break_off();
    if (!key.extended) return key.code;
    // The Linux console sends the same bytes for a cursor key with Ctrl as without.
    if (terminal::control_held()) key.code = key_decoder::with_control(key.code);
    state.extended_waiting = true;
    state.extended_code = key.code;
    return 0;
}

void reset() {
    state = State{};
    key_decoder::reset();
}

} // namespace platform::keyboard
