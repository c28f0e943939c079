// The SGR sequence that changes the terminal's colours from one PC attribute to
// another: only the parts that differ, nothing when nothing does.
#pragma once
#include "platform/posix/capabilities.h"
#include "platform/posix/escapes.h"

namespace platform::posix::pen {

// The terminal's attributes are not known: the change starts with a reset.
constexpr int unknown = -1;

using Change = escapes::Sequence;

// From attribute from (or unknown) to attribute to, for a terminal with the given colours.
// Attribute 0x07 is the terminal's own default colours; bit 7 is blink.
Change change(int from, int to, capabilities::Colours colours);

} // namespace platform::posix::pen
