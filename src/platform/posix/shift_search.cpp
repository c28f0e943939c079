#include "platform/posix/shift_search.h"

namespace platform::shift_search {

int matches(const std::uint64_t* wanted, const std::uint64_t* shown, int count, int shift) {
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const int source = i + shift;
        if (source >= 0 && source < count && wanted[i] == shown[source]) ++result;
    }
    return result;
}

int best_shift(const std::uint64_t* wanted, const std::uint64_t* shown, int count, int longest, int gain) {
    int best = 0;
    int best_matches = matches(wanted, shown, count, 0) + gain;
    for (int shift = -longest; shift <= longest; ++shift) {
        if (shift == 0) continue;
        const int found = matches(wanted, shown, count, shift);
        if (found > best_matches) {
            best = shift;
            best_matches = found;
        }
    }
    return best;
}

} // namespace platform::shift_search
