#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "text/line_copy.h"

namespace {

namespace line_copy = text::line_copy;
namespace reader = text::reader;

using Copy = const char* (*)(const char*, const char*, unsigned char*);

struct Form {
    const char* name;
    Copy copy;
};

const std::vector<Form>& forms() {
    static const std::vector<Form> all = {
        {"portable", line_copy::portable},
#if defined(__SSE2__)
        {"sse2", line_copy::sse2},
#endif
    };
    return all;
}

} // namespace

// Each form, on lines of lengths about its steps and the longest line, whose CR lies inside
// the buffer, on its last bytes, or past its end (where the bytes that may be read past it
// are CRs too, which must not count). The source and the copy are exactly as large as the
// form may read and write, so that the sanitizer build catches a step too far.
TEST(LineCopy, EachFormFindsTheSameCarriageReturnAndCopiesTheLine) {
    constexpr std::size_t limit = reader::buffer_size;
    const std::size_t lengths[] = {0, 31, 32, 33, 224, 254, 255, 256, 300};
    const std::size_t carriage_returns[] = {400, limit - 2, limit - 1, limit};
    for (const Form& form : forms())
        for (const std::size_t length : lengths)
            for (const std::size_t cr : carriage_returns) {
                std::vector<char> buffer(limit + reader::readable_past_end, 'a');
                for (std::size_t i = limit; i < buffer.size(); ++i) buffer[i] = reader::carriage_return;
                if (cr < limit) buffer[cr] = reader::carriage_return;
                const std::size_t start = cr - length;
                for (std::size_t i = start; i < cr; ++i) buffer[i] = static_cast<char>('A' + i % 26);
                const auto to = std::make_unique<unsigned char[]>(line_copy::widest_copy);
                const char* from = buffer.data() + start;
                const char* found = form.copy(from, buffer.data() + limit, to.get());
                const std::string what = std::string(form.name) + ", length " + std::to_string(length) + ", CR at " +
                                         std::to_string(cr);
                const bool whole = cr < limit && length <= reader::longest_line;
                ASSERT_EQ(found, whole ? buffer.data() + cr : nullptr) << what;
                if (whole) {
                    EXPECT_EQ(std::string(reinterpret_cast<const char*>(to.get()), length), std::string(from, length)) << what;
                }
            }
}
