#include "platform/web/system.h"

#include <emscripten.h>

// The page's side of these calls lives on the module object (web/page.js).
EM_JS(void, blatter_paint, (const std::uint8_t* pixels, const int* spans, int span_count, int full_screen),
      { Module.blatterPaint(HEAPU8, pixels, spans, span_count, full_screen !== 0); });
EM_JS(void, blatter_ring_bell, (), { Module.blatterBell(); });
// The only place the program waits: the key loop stays a plain loop, and ASYNCIFY
// unwinds and rewinds it around this call.
EM_ASYNC_JS(void, blatter_wait_for_key, (), { await new Promise(resolve => { Module.blatterWake = resolve; }); });

namespace platform::web::page_calls {

void paint(const std::uint8_t* pixels, const int* spans, int span_count, bool full_screen) {
    blatter_paint(pixels, spans, span_count, full_screen ? 1 : 0);
}

void ring_bell() { blatter_ring_bell(); }

void wait_for_key() { blatter_wait_for_key(); }

// The runtime is kept alive while the key loop sleeps; forcing the exit ends it all the
// same and tells the page through onExit.
void end_run(int code) {
    emscripten_force_exit(code);
    __builtin_unreachable();
}

} // namespace platform::web::page_calls
