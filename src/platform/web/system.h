// What the backend asks of the page around it (web/page.js); only the web build has it.
#pragma once
#include <cstdint>

namespace platform::web::page_calls {

// Copies the spans of changed cells (row, first and last column, three ints each)
// from the RGBA picture onto the canvas; full_screen tells the program's screen from
// the normal console.
void paint(const std::uint8_t* pixels, const int* spans, int span_count, bool full_screen);

// Sounds the bell.
void ring_bell();

// Waits, letting the browser run, until the page hands over a key event.
void wait_for_key();

// Ends the run with the exit code; the page is told.
[[noreturn]] void end_run(int code);

} // namespace platform::web::page_calls
