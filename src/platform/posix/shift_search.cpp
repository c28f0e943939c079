#include "platform/posix/shift_search.h"

namespace platform::posix::shift_search {

int matches(const std::uint64_t* wanted, const std::uint64_t* shown, int count, int shift) {
    // Only the indexes whose source lies inside: i + shift in 0..count-1.
    const int first = shift < 0 ? -shift : 0;
    const int end = shift > 0 ? count - shift : count;
    int result = 0;
    for (int i = first; i < end; ++i) result += wanted[i] == shown[i + shift] ? 1 : 0;
    return result;
}

int best_shift(const std::uint64_t* wanted, const std::uint64_t* shown, int count, int longest, int gain) {
    int best = 0;
    int best_matches = matches(wanted, shown, count, 0) + gain;
    for (int shift = -longest; shift <= longest; ++shift) {
        // A shift overlaps count - |shift| places: one that cannot beat the best is not counted.
        const int overlap = count - (shift < 0 ? -shift : shift);
        if (shift == 0 || overlap <= best_matches) continue;
        const int found = matches(wanted, shown, count, shift);
        if (found > best_matches) {
            best = shift;
            best_matches = found;
        }
    }
    return best;
}

} // namespace platform::posix::shift_search
