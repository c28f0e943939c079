#include "platform/renderer.h"

#include <emscripten.h>

#include "platform/console.h"
#include "platform/web/display.h"
#include "platform/web/page_calls.h"
#include "platform/web/screen_text.h"
#include "platform/web/stream_screen.h"

namespace platform::renderer {
namespace {

constexpr int ints_per_span = 3;

struct Spans {
    int values[console::screen_rows * ints_per_span];
};

Spans spans;

void ring_bells() {
    int bells = display::full_screen_shown() ? console::take_bells() : stream_screen::take_bells();
    for (; bells > 0; --bells) page_calls::ring_bell();
}

} // namespace

void render() { display::update(); }

// Draws the changed cells into the picture and hands only their spans to the canvas.
std::size_t flush() {
    const int cells = display::update();
    const int count = display::span_count();
    for (int i = 0; i < count; ++i) {
        const display::Span s = display::span(i);
        spans.values[i * ints_per_span] = s.row;
        spans.values[i * ints_per_span + 1] = s.first_column;
        spans.values[i * ints_per_span + 2] = s.last_column;
    }
    if (count > 0) page_calls::paint(display::pixels(), spans.values, count, display::full_screen_shown());
    ring_bells();
    return static_cast<std::size_t>(cells);
}

void invalidate() { display::invalidate(); }

// The canvas is always 80x25 cells.
void assume_size(int, int) {}

} // namespace platform::renderer

// The page reads the screen as text after a paint, for its copy beside the canvas.
extern "C" EMSCRIPTEN_KEEPALIVE const char* blatter_screen_text() { return platform::screen_text::rows().data(); }
