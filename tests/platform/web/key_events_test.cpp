#include <gtest/gtest.h>

#include <string>

#include "platform/web/key_events.h"

#include "../key_text.h"

namespace ke = platform::web::key_events;

using testing_support::key_text;

namespace {

std::string describe(const ke::KeyEvent& event) {
    platform::keys::Key key{};
    return key_text(ke::pc_key(event, key), key);
}

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

constexpr Modifiers none{};
constexpr Modifiers shift{true, false, false, false};
constexpr Modifiers ctrl{false, true, false, false};
constexpr Modifiers alt{false, false, true, false};
constexpr Modifiers alt_gr{false, true, true, false}; // how a browser on Windows reports AltGr
constexpr Modifiers meta{false, false, false, true};

} // namespace

TEST(KeyEvents, MapToThePcKeys) {
    const struct {
        const char* key;
        Modifiers modifiers;
        const char* pc_key;
    } cases[] = {
        // The viewer's keys; the keypad's without NumLock come with the same names.
        {"ArrowUp", none, "x48"},
        {"ArrowDown", none, "x50"},
        {"ArrowLeft", none, "x4B"},
        {"ArrowRight", none, "x4D"},
        {"PageUp", none, "x49"},
        {"PageDown", none, "x51"},
        {"Home", none, "x47"},
        {"End", none, "x4F"},
        {"Clear", none, "x4C"}, // the keypad's 5
        {"ArrowLeft", ctrl, "x73"},
        {"ArrowRight", ctrl, "x74"},
        // The other cursor keys with Ctrl have PC codes of their own, which move nothing.
        {"ArrowUp", ctrl, "x8D"},
        {"ArrowDown", ctrl, "x91"},
        {"Home", ctrl, "x77"},
        {"End", ctrl, "x75"},
        {"PageUp", ctrl, "x84"},
        {"PageDown", ctrl, "x76"},
        {"Clear", ctrl, "x8F"},
        // Shift changes nothing; Alt gives the PC's codes, Ctrl and Alt together none.
        {"ArrowDown", shift, "x50"},
        {"ArrowRight", alt, "x9D"},
        {"End", alt, "x9F"},
        {"ArrowUp", alt_gr, "xFF"},
        // ESC, and the keys that type a control character.
        {"Escape", none, "1B"},
        {"Escape", ctrl, "1B"},
        {"Enter", none, "0D"},
        {"Backspace", none, "08"},
        {"Tab", none, "09"},
        {"Escape", alt, "xFF"},
        // Ctrl+C breaks off, and so does Ctrl+Break, which browsers call "Cancel".
        {"c", ctrl, "03"},
        {"C", ctrl, "03"},
        {"Cancel", ctrl, "03"},
        {"a", ctrl, "01"},
        {"z", ctrl, "1A"},
        {"[", ctrl, "1B"},
        {"]", ctrl, "1D"},
        {" ", ctrl, "xFF"},
        {"1", ctrl, "xFF"},
        // Characters as their code page 437 bytes.
        {"a", none, "61"},
        {"A", shift, "41"},
        {" ", none, "20"},
        {"8", none, "38"}, // the keypad's 8 with NumLock on
        {"\xC3\xA4", none, "84"},         // ä
        {"\xC3\x9F", none, "E1"},         // ß
        {"\xE2\x82\xAC", alt_gr, "3F"},   // € has no byte: "?"
        {"@", alt_gr, "40"},
        {"\xF0\x9F\x98\x80", none, "3F"}, // beyond the BMP
        {"x", alt, "xFF"},
        // Keys of the PC keyboard the viewer has no use for: never ESC, never a move.
        {"F1", none, "xFF"},
        {"F12", none, "xFF"},
        {"Insert", none, "xFF"},
        {"Delete", ctrl, "xFF"},
        // No keys: modifiers and locks alone, dead keys, keys the PC lacks, the system key.
        {"Shift", none, "-"},
        {"Control", ctrl, "-"},
        {"Alt", alt, "-"},
        {"AltGraph", none, "-"},
        {"Meta", meta, "-"},
        {"CapsLock", none, "-"},
        {"NumLock", none, "-"},
        {"Dead", none, "-"},
        {"Unidentified", none, "-"},
        {"\xC1\x81", none, "-"},         // "A" in an overlong form is no character
        {"\xED\xA0\x80", none, "-"},     // nor is a surrogate
        {"Process", none, "-"},
        {"BrowserBack", none, "-"},
        {"AudioVolumeUp", none, "-"},
        {"", none, "-"},
        {"c", meta, "-"},
        {"ArrowDown", meta, "-"},
        // Malformed text: a lone continuation byte, a cut character, two characters.
        {"\x80", none, "-"},
        {"\xC3", none, "-"},
        {"ab", none, "-"},
    };
    for (const auto& c : cases) {
        const ke::KeyEvent event{c.key, c.modifiers.shift, c.modifiers.ctrl, c.modifiers.alt, c.modifiers.meta};
        EXPECT_EQ(describe(event), c.pc_key) << "key \"" << c.key << "\" ctrl " << c.modifiers.ctrl << " alt "
                                             << c.modifiers.alt << " meta " << c.modifiers.meta;
    }
}

TEST(KeyEvents, OnlyTheViewersKeysAndSpaceAreTakenFromTheBrowser) {
    const struct {
        const char* key;
        Modifiers modifiers;
        bool taken;
    } cases[] = {
        // The viewer's keys, the keypad's without NumLock among them, Ctrl+C, Ctrl+Break.
        {"ArrowUp", none, true},   {"ArrowDown", shift, true},  {"ArrowLeft", none, true},
        {"ArrowRight", none, true}, {"PageUp", none, true},     {"PageDown", none, true},
        {"Home", none, true},      {"End", none, true},         {"Clear", none, true},
        {"ArrowLeft", ctrl, true}, {"ArrowRight", ctrl, true},  {"Escape", none, true},
        {"[", ctrl, true},         {"c", ctrl, true},           {"Cancel", ctrl, true},
        {" ", none, true},         {"ArrowUp", ctrl, true},     {"Home", ctrl, true},
        {"ArrowDown", alt, true},  {"PageUp", alt, true},
        // The browser's: function keys, Tab, Ctrl shortcuts, zoom, back and forward.
        {"F1", none, false},       {"F5", none, false},         {"F11", none, false},
        {"F12", none, false},      {"Tab", none, false},        {"Tab", shift, false},
        {"r", ctrl, false},        {"f", ctrl, false},          {"p", ctrl, false},
        {"l", ctrl, false},        {"+", ctrl, false},          {"-", ctrl, false},
        {"0", ctrl, false},        {"=", ctrl, false},          {"ArrowLeft", alt, false},
        {"ArrowRight", alt, false}, {"ArrowUp", alt_gr, false}, {"Enter", none, false},    {"a", none, false},          {"Backspace", none, false},
        {" ", ctrl, false},
    };
    for (const auto& c : cases) {
        const ke::KeyEvent event{c.key, c.modifiers.shift, c.modifiers.ctrl, c.modifiers.alt, c.modifiers.meta};
        platform::keys::Key key{};
        ASSERT_TRUE(ke::pc_key(event, key)) << c.key;
        EXPECT_EQ(ke::taken_from_browser(key), c.taken) << "key \"" << c.key << "\" ctrl " << c.modifiers.ctrl << " alt "
                                                        << c.modifiers.alt << " shift " << c.modifiers.shift;
    }
}
