// The loader's inner step: a line copied out of the read buffer while its CR is searched
// for. Two forms that must agree byte for byte: a portable one, and one that takes
// search_step bytes at a time with SSE2 where the processor has it.
#pragma once
#include <bit>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/line_reader.h"

namespace text::line_copy {

// The bytes the SSE2 form searches and copies at once: two 16-byte registers.
constexpr std::size_t half_step = 16;
constexpr std::size_t search_step = 2 * half_step;
// The most a copy writes: a longest line and its CR, rounded up to whole steps.
constexpr std::size_t widest_copy = (reader::longest_line + 1 + search_step - 1) / search_step * search_step;

#if defined(__SSE2__)
static_assert(half_step == sizeof(__m128i));
#endif
static_assert(widest_copy % search_step == 0 && widest_copy > reader::longest_line,
              "a longest line's CR is within the bytes searched");
static_assert(reader::readable_past_end >= search_step - 1,
              "a step that starts before the buffer's end reads only bytes that may be read");

// Copies the bytes from `from` to `to` up to the first CR before limit, and returns that
// CR; nullptr when none comes before limit or within longest_line bytes. May read up to
// search_step - 1 bytes past limit and write up to widest_copy bytes.
inline const char* portable(const char* from, const char* limit, unsigned char* to) {
    // A CR past the longest line's bytes is of no use: the search stops there.
    const auto room = static_cast<std::size_t>(limit - from);
    const std::size_t searched = room < reader::longest_line + 1 ? room : reader::longest_line + 1;
    const auto* at = static_cast<const char*>(std::memchr(from, reader::carriage_return, searched));
    if (at == nullptr) return nullptr;
    std::memcpy(to, from, static_cast<std::size_t>(at - from));
    return at;
}

#if defined(__SSE2__)
// Searched and copied in one pass, search_step bytes at a time.
inline const char* sse2(const char* from, const char* limit, unsigned char* to) {
    const __m128i cr = _mm_set1_epi8(reader::carriage_return);
    for (std::size_t i = 0; i < widest_copy && from + i < limit; i += search_step) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + half_step));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + half_step), high);
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, cr))) |
                           static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, cr))) << half_step;
        if (found != 0) {
            const char* at = from + i + std::countr_zero(found);
            return at < limit ? at : nullptr;
        }
    }
    return nullptr;
}
#endif

inline const char* to_carriage_return(const char* from, const char* limit, unsigned char* to) {
#if defined(__SSE2__)
    return sse2(from, limit, to);
#else
    return portable(from, limit, to);
#endif
}

} // namespace text::line_copy
