#include "platform/pages.h"

namespace platform::pages {

// The program's memory is one array the page made at start: there is nothing to ask for.
void prepare_for_writing(void*, std::size_t) {}

} // namespace platform::pages
