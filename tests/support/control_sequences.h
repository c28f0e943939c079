// The control sequences (ESC [ ...) in what a program wrote to its terminal, for tests
// that check which sequences it chose.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ControlSequence {
    std::string parameters;    // bytes 0x30-0x3F: digits, ';' and private markers such as '?'
    std::string intermediates; // bytes 0x20-0x2F
    char final_byte;           // 0x40-0x7E
};

// Every whole control sequence in the output, in order; an unfinished one at the end is left out.
std::vector<ControlSequence> control_sequences(std::string_view output);

// The numbers of a sequence whose parameters are only numbers separated by ';' (an empty one
// is -1); false for parameters with a private marker, and for any intermediate byte.
bool plain_numbers(const ControlSequence& sequence, std::vector<int>& numbers);

// True when the output has a sequence with that final byte and plain numbers, as many as
// count asks (any count when it is negative), none of them left empty when all_given.
bool sends(std::string_view output, char final_byte, int count = -1, bool all_given = false);

// What the output last did with a DEC private mode (CSI ? mode h, CSI ? mode l, alone or
// among other modes): 'h' set, 'l' reset, 0 when it never names the mode.
char last_private_mode_change(std::string_view output, int mode);

} // namespace testing_support
