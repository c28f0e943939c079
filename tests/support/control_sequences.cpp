/*
 * Takes a program's terminal output apart into its ESC [ sequences and answers questions about
 * them. control_sequences() does the parsing; sends() and last_private_mode_change() run it over
 * the whole output on each call and read the parameters through plain_numbers().
 */
#include "control_sequences.h"

namespace testing_support {
namespace {

constexpr char escape = '\x1b';

bool in_range(char byte, int first, int last) {
    // Where char is signed, bytes from 0x80 up would otherwise compare as negative numbers.
    const int value = static_cast<unsigned char>(byte);
    return value >= first && value <= last;
}

} // namespace

std::vector<ControlSequence> control_sequences(std::string_view output) {
    std::vector<ControlSequence> found;
    std::size_t at = 0;
    while ((at = output.find(escape, at)) != std::string_view::npos) {
        std::size_t next = at + 1;
        if (next >= output.size() || output[next] != '[') {
            // The search goes on at the byte right after ESC, so of two ESC in a row the second
            // can still start a sequence.
            at = next;
            continue;
        }
        ++next;
        ControlSequence sequence{};
        while (next < output.size() && in_range(output[next], 0x30, 0x3F)) sequence.parameters += output[next++];
        while (next < output.size() && in_range(output[next], 0x20, 0x2F)) sequence.intermediates += output[next++];
        if (next < output.size() && in_range(output[next], 0x40, 0x7E)) {
            sequence.final_byte = output[next++];
            found.push_back(sequence);
        }
        // A byte that belongs to no sequence ends it unfinished; it is looked at again.
        at = next;
    }
    return found;
}

bool plain_numbers(const ControlSequence& sequence, std::vector<int>& numbers) {
    numbers.clear();
    if (!sequence.intermediates.empty()) return false;
    // -1 marks a field without digits: "1;;5" gives 1, -1, 5, and "5;" gives 5, -1. Empty
    // parameters give no number at all.
    int number = -1;
    for (const char byte : sequence.parameters) {
        if (byte == ';') {
            numbers.push_back(number);
            number = -1;
        } else if (in_range(byte, '0', '9')) {
            number = (number < 0 ? 0 : number * 10) + (byte - '0');
        } else {
            return false;
        }
    }
    if (!sequence.parameters.empty()) numbers.push_back(number);
    return true;
}

bool sends(std::string_view output, char final_byte, int count, bool all_given) {
    for (const ControlSequence& sequence : control_sequences(output)) {
        std::vector<int> numbers;
        if (sequence.final_byte != final_byte || !plain_numbers(sequence, numbers)) continue;
        if (count >= 0 && static_cast<int>(numbers.size()) != count) continue;
        bool given = true;
        for (const int number : numbers) given = given && number >= 0;
        if (!all_given || given) return true;
    }
    return false;
}

char last_private_mode_change(std::string_view output, int mode) {
    char change = 0;
    // Each sequence is a copy because its '?' is cut off before plain_numbers(), which would
    // refuse it: "?25;1049" becomes "25;1049" and names both modes. A later change overwrites an
    // earlier one.
    for (ControlSequence sequence : control_sequences(output)) {
        if ((sequence.final_byte != 'h' && sequence.final_byte != 'l') || sequence.parameters.rfind('?', 0) != 0) continue;
        sequence.parameters.erase(0, 1);
        std::vector<int> modes;
        if (!plain_numbers(sequence, modes)) continue;
        for (const int named : modes)
            if (named == mode) change = sequence.final_byte;
    }
    return change;
}

} // namespace testing_support
