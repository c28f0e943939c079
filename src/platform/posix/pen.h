// The SGR sequence that changes the terminal's colours from one PC attribute to
// another: only the parts that differ, nothing when nothing does.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/posix/capabilities.h"

namespace platform::posix::pen {

// The terminal's attributes are not known: the change starts with a reset.
constexpr int unknown = -1;

struct Change {
    static constexpr std::size_t capacity = 32;
    char bytes[capacity];
    unsigned char length = 0;

    std::string_view view() const { return {bytes, length}; }
};

// From attribute from (or unknown) to attribute to, for a terminal with the given colours.
// Attribute 0x07 is the terminal's own default colours; bit 7 is blink.
Change change(int from, int to, capabilities::Colours colours);

} // namespace platform::posix::pen
