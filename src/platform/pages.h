// Asks the system to map memory pages ahead of their first use.
#pragma once
#include <cstddef>

namespace platform::pages {

// A hint: the pages of [start, start + length) are about to be written. May do nothing.
void prepare_for_writing(void* start, std::size_t length);

} // namespace platform::pages
