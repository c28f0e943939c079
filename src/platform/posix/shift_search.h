// Finds how far a sequence of rows (or the cells of one row) has moved: the shift
// that makes the most of what is shown already right.
#pragma once
#include <cstdint>

namespace platform::posix::shift_search {

// The shift s in [-longest, longest] that makes the most of wanted[i] == shown[i + s]
// true (for i + s inside 0..count-1), when it beats no shift by more than gain; else 0.
// A positive shift means the content moved towards index 0.
int best_shift(const std::uint64_t* wanted, const std::uint64_t* shown, int count, int longest, int gain);

// How many of wanted[i] == shown[i + shift] hold.
int matches(const std::uint64_t* wanted, const std::uint64_t* shown, int count, int shift);

} // namespace platform::posix::shift_search
