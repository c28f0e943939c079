// Turns the browser's key events into PC keys. Pure and free of browser types, so
// that it builds and is tested everywhere; the keyboard hands it each keydown.
#pragma once
#include <string_view>

#include "platform/key_codes.h"

namespace platform::web::key_events {

// What a KeyboardEvent says: its key ("a", "ä", "ArrowUp", "Escape"; the keypad's keys
// without NumLock are named as the cursor keys, its 5 "Clear") and the modifiers held.
struct KeyEvent {
    std::string_view key;
    bool shift;
    bool ctrl;
    bool alt;
    bool meta;
};

// The PC key an event stands for; false for an event that is none (a modifier or lock
// alone, a dead key, a key the PC keyboard lacks, one held with the system key), which
// the page then leaves to the browser.
bool pc_key(const KeyEvent& event, keys::Key& key);

// Whether the page keeps a PC key from the browser: only the viewer's own keys (ESC,
// the cursor keys and the keypad's without NumLock, with Shift, Ctrl or Alt, Ctrl+C)
// and Space, which would scroll the page. Every other key still reaches the program,
// but the browser keeps its function keys, Tab, its Ctrl shortcuts and Alt+Left/Right
// (back and forward).
bool taken_from_browser(keys::Key key);

} // namespace platform::web::key_events
