#include "platform/renderer.h"

#include <emscripten.h>

#include "platform/console.h"
#include "platform/web/display.h"
#include "platform/web/normal_screen.h"
#include "platform/web/screen_text.h"
#include "platform/web/system.h"

namespace platform::renderer {
namespace {

constexpr int ints_per_span = 3;

struct Spans {
    int values[console::screen_rows * ints_per_span];
};

Spans spans;

void ring_bells() {
    int bells = web::display::full_screen_shown() ? console::take_bells() : web::normal_screen::take_bells();
    for (; bells > 0; --bells) web::page_calls::ring_bell();
}

} // namespace

void render() { web::display::update(); }

// Draws the changed cells into the picture and hands only their spans to the canvas.
std::size_t flush() {
    const int cells = web::display::update();
    const int count = web::display::span_count();
    for (int i = 0; i < count; ++i) {
        const web::display::Span s = web::display::span(i);
        spans.values[i * ints_per_span] = s.row;
        spans.values[i * ints_per_span + 1] = s.first_column;
        spans.values[i * ints_per_span + 2] = s.last_column;
    }
    if (count > 0) web::page_calls::paint(web::display::pixels(), spans.values, count, web::display::full_screen_shown());
    ring_bells();
    return static_cast<std::size_t>(cells);
}

void invalidate() { web::display::invalidate(); }

// The canvas is always 80x25 cells.
void assume_size(int, int) {}

} // namespace platform::renderer

// The page reads the screen as text after a paint, for its copy beside the canvas.
extern "C" EMSCRIPTEN_KEEPALIVE const char* blatter_screen_text() { return platform::web::screen_text::rows().data(); }
