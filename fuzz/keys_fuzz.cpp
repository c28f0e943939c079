// The key decoder against a plain model of the keys: the input picks keys in the forms
// terminals send them (the built-in table's, modified ones, learned terminfo strings),
// plain bytes, lone ESC keys and runs of random bytes, and cuts the stream anywhere.
// Every key the model knows must decode to its PC code; random runs must keep the
// decoder's invariants and leave it ready for the next key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/key_decoder.h"

#include "fuzz_input.h"

namespace key_decoder = platform::posix::key_decoder;
using platform::keys::Key;

namespace {

constexpr unsigned char unknown = 0xFF;
constexpr char esc = '\x1b';

// The model's own table: each cursor key with the PC's codes plain, with Ctrl and with
// Alt, and how terminals spell it: the final byte after CSI and after SS3 (the keypad's
// letter in application mode too), and the numbers before "~". 0: no such form.
struct ModelKey {
    unsigned char plain, control, alt;
    char csi_final, ss3_final, keypad_final;
    const char* tilde_numbers;
};

constexpr ModelKey model_keys[] = {
    {0x48, 0x8D, 0x98, 'A', 'A', 'x', ""},   // Up
    {0x50, 0x91, 0xA0, 'B', 'B', 'r', ""},   // Down
    {0x4D, 0x74, 0x9D, 'C', 'C', 'v', ""},   // Right
    {0x4B, 0x73, 0x9B, 'D', 'D', 't', ""},   // Left
    {0x47, 0x77, 0x97, 'H', 'H', 'w', "17"}, // Home
    {0x4F, 0x75, 0x9F, 'F', 'F', 'q', "48"}, // End
    {0x49, 0x84, 0x99, 0, 0, 'y', "5"},      // PgUp
    {0x51, 0x76, 0xA1, 0, 0, 's', "6"},      // PgDn
    {0x4C, 0x8F, unknown, 'E', 'E', 'u', ""}, // the keypad's 5
};
constexpr std::size_t model_key_count = sizeof model_keys / sizeof model_keys[0];

// Strings a terminfo entry may name keys with that no built-in form has.
struct Learned {
    const char* bytes;
    unsigned char code;
};

constexpr Learned learned_keys[] = {
    {"\x1b[1z", 0x48}, {"\x1b[2z", 0x50}, {"\x1b[3z", 0x4B}, {"\x1b[4z", 0x4D}, {"\x1b[5z", 0x47},
    {"\x1b[6z", 0x4F}, {"\x1b[7z", 0x49}, {"\x1b[8z", 0x51}, {"\x1b[9z", 0x73}, {"\x1b[10z", 0x74},
    {"\x1b[11z", 0x4C}, {"\x1bOe", 0x74}, {"\x1b" "A", 0x49}, {"\x1b[1;5D", 0x73}, {"\x1b[1;5C", 0x74},
};
constexpr std::size_t learned_count = sizeof learned_keys / sizeof learned_keys[0];

// The PC code for xterm's modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8).
unsigned char code_with(const ModelKey& key, int parameter) {
    const int bits = parameter - 1;
    const bool alt = bits & 2, control = bits & 4, meta = bits & 8;
    if (meta || (alt && control)) return unknown;
    return control ? key.control : alt ? key.alt : key.plain;
}

// The stream: bytes, and the keys the model expects of them; a random run expects nothing
// it can name, and ends with a wait.
struct Segment {
    std::string bytes;
    std::vector<Key> expected;
    bool random = false;
    bool wait_after = false;
};

using fuzz_input::Input;

std::string number(int value) { return std::to_string(value); }

// One key in one of its forms; false when the chosen key has no such form.
bool make_key(Input& in, Segment& segment) {
    const unsigned form = in.byte() % 9;
    const ModelKey& key = model_keys[in.byte() % model_key_count];
    const int parameter = 1 + static_cast<int>(in.byte() % 16);
    const std::string tilde = key.tilde_numbers;
    const char tilde_number = tilde.empty() ? 0 : tilde[in.byte() % tilde.size()];
    std::string bytes(1, esc);
    unsigned char code = key.plain;
    switch (form) {
    case 0: // CSI and a letter; with a modifier, xterm's "1;m"
        if (key.csi_final == 0) return false;
        bytes += parameter == 1 ? std::string("[") : "[1;" + number(parameter);
        bytes += key.csi_final;
        code = code_with(key, parameter);
        break;
    case 1: // SS3 and a letter, the keypad's too; with a modifier, older xterm's "m" or mlterm's "0;m"
    {
        const bool keypad = in.byte() & 1;
        const char final_byte = keypad ? key.keypad_final : key.ss3_final;
        if (final_byte == 0) return false;
        bytes += "O";
        if (parameter > 1) bytes += (in.byte() & 1 ? "0;" : "") + number(parameter);
        bytes += final_byte;
        code = code_with(key, parameter);
        break;
    }
    case 2: // a number and "~"; with a modifier, ";m" before it
        if (tilde_number == 0) return false;
        bytes += std::string("[") + tilde_number + (parameter == 1 ? "" : ";" + number(parameter)) + "~";
        code = code_with(key, parameter);
        break;
    case 3: // older xterm: CSI, the modifier alone, a letter
        if (key.csi_final == 0) return false;
        bytes += "[" + number(parameter) + key.csi_final;
        code = code_with(key, parameter);
        break;
    case 4: // mlterm: CSI ">1;m" and a letter
        if (key.csi_final == 0 || parameter == 1) return false;
        bytes += "[>1;" + number(parameter) + key.csi_final;
        code = code_with(key, parameter);
        break;
    case 5: // rxvt: a number and ^ for Ctrl, $ for Shift, @ for both
    {
        if (tilde_number == 0) return false;
        const char final_byte = "^$@"[in.byte() % 3];
        bytes += std::string("[") + tilde_number + final_byte;
        code = final_byte == '$' ? key.plain : key.control;
        break;
    }
    case 6: // rxvt's arrows: small letters, after CSI with Shift, after SS3 with Ctrl
    {
        if (key.csi_final < 'A' || key.csi_final > 'D') return false;
        const bool control = in.byte() & 1;
        bytes += control ? "O" : "[";
        bytes += static_cast<char>(key.csi_final - 'A' + 'a');
        code = control ? key.control : key.plain;
        break;
    }
    case 7: // rxvt's Alt: ESC before a key's form; with Ctrl or Alt already, no key
    {
        if (key.csi_final == 0 && tilde_number == 0) return false;
        bytes += esc;
        if (key.csi_final == 0) bytes += std::string("[") + tilde_number + "~";
        else bytes += (parameter == 1 ? std::string("[") : "[1;" + number(parameter)) + key.csi_final;
        const unsigned char inner = key.csi_final == 0 ? key.plain : code_with(key, parameter);
        code = inner == key.plain ? key.alt : unknown;
        break;
    }
    default: // a learned string
    {
        const Learned& learned = learned_keys[in.byte() % learned_count];
        bytes = learned.bytes;
        code = learned.code;
        break;
    }
    }
    segment.bytes += bytes;
    segment.expected.push_back({true, code});
    return true;
}

// The segments the input describes.
std::vector<Segment> build_stream(Input& in) {
    std::vector<Segment> stream(1);
    while (in.more()) {
        const unsigned choice = in.byte() % 8;
        if (choice <= 3) {
            make_key(in, stream.back());
        } else if (choice == 4) {
            // A plain byte is a key of its own; byte 0 is one without a character.
            unsigned char byte = static_cast<unsigned char>(in.byte());
            if (byte == 0x1B) byte = 'e';
            stream.back().bytes += static_cast<char>(byte);
            stream.back().expected.push_back(byte == 0 ? Key{true, unknown} : Key{false, byte});
        } else if (choice == 5) {
            // A lone ESC is the ESC key once nothing has followed in time.
            stream.back().bytes += esc;
            stream.back().expected.push_back({false, 0x1B});
            stream.back().wait_after = true;
            stream.emplace_back();
        } else if (choice == 6) {
            // Random bytes, ESC among them, then a wait.
            Segment run;
            run.random = true;
            run.wait_after = true;
            const unsigned length = in.byte() % 24;
            for (unsigned i = 0; i < length; ++i) run.bytes += static_cast<char>(in.byte());
            stream.push_back(run);
            stream.emplace_back();
        } else {
            // A long run of parameters, which the decoder must skip in bounded space.
            Segment run;
            run.random = true;
            run.wait_after = true;
            run.bytes = "\x1b[" + std::string(in.byte() * 4, in.byte() & 1 ? ';' : '1');
            stream.push_back(run);
            stream.emplace_back();
        }
    }
    return stream;
}

std::string shown(const std::vector<Key>& keys) {
    std::string text;
    char one[8];
    for (const Key& key : keys) {
        std::snprintf(one, sizeof one, key.extended ? "x%02X " : "%02X ", key.code);
        text += one;
    }
    return text;
}

[[noreturn]] void fail(const char* what, const Segment& segment, const std::vector<Key>& got) {
    std::fprintf(stderr, "%s\nbytes:", what);
    for (unsigned char c : segment.bytes) std::fprintf(stderr, " %02X", c);
    std::fprintf(stderr, "\nexpected: %s\ngot:      %s\n", shown(segment.expected).c_str(), shown(got).c_str());
    std::abort();
}

void take_all(std::vector<Key>& got, bool timed_out) {
    Key key{};
    std::size_t taken = 0;
    while (key_decoder::take(key, timed_out)) {
        got.push_back(key);
        if (++taken > 100000) std::abort(); // a take that never ends
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    key_decoder::reset();
    for (const Learned& learned : learned_keys)
        if (!key_decoder::learn(learned.bytes, learned.code)) std::abort(); // the model's strings are new ones
    // The first bytes cut the stream: chunks of 1 to 16 bytes, cycling.
    Input cuts{data, size < 8 ? size : 8};
    Input in{data + cuts.size, size - cuts.size};
    const std::vector<Segment> stream = build_stream(in);
    std::size_t cut = 0;
    for (const Segment& segment : stream) {
        std::vector<Key> got;
        std::size_t done = 0;
        while (done < segment.bytes.size()) {
            std::size_t chunk = cuts.size == 0 ? 1 : 1 + cuts.data[cut++ % cuts.size] % 16;
            if (chunk > segment.bytes.size() - done) chunk = segment.bytes.size() - done;
            if (chunk > key_decoder::room()) chunk = key_decoder::room();
            if (chunk == 0) std::abort(); // the queue must always make room by decoding
            key_decoder::push(segment.bytes.data() + done, chunk);
            done += chunk;
            take_all(got, false);
        }
        if (segment.wait_after) take_all(got, true);
        if (!key_decoder::empty()) fail("bytes left behind", segment, got);
        if (!segment.random) {
            // Each key is whole at its last byte: nothing waits for a later segment.
            if (got != segment.expected) fail("keys differ from the model", segment, got);
            continue;
        }
        std::size_t escapes_in = 0, escapes_out = 0;
        for (unsigned char c : segment.bytes) escapes_in += c == 0x1B;
        for (const Key& key : got) escapes_out += !key.extended && key.code == 0x1B;
        if (escapes_out > escapes_in) fail("an ESC made out of a sequence", segment, got);
    }
    return 0;
}
