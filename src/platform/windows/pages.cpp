#include "platform/pages.h"

namespace platform::pages {

// Windows commits the arena's pages as the text first touches them; there is nothing to ask for.
void prepare_for_writing(void*, std::size_t) {}

} // namespace platform::pages
