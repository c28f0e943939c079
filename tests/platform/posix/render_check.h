// A differential check of the renderer: operations on the cell buffer, flushed through
// a terminal profile, replayed in libvterm and compared cell by cell with the buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/capabilities.h"

namespace render_check {

struct Terminal {
    const char* name;
    platform::capabilities::Profile profile;
};

// xterm, GNU screen (no bce), the Linux console (no SU/SD, bright as bold), a VT220 (no
// colours, IL/DL only), a bare terminal (cursor addressing and nothing else), and one that
// wraps at once at the margin.
std::vector<Terminal> terminals();

struct Size {
    int columns;
    int rows;
};

// 80x25, 80x24, 60x20 and 100x30.
std::vector<Size> sizes();

// Runs the operations data describes (the viewer's kinds of change: rows scrolled and moved
// sideways, text and colours written, cursor shown and hidden) and flushes now and then.
// Returns "" when every frame showed the buffer exactly and used only the sequences the
// profile has, else what went wrong first.
std::string run(const Terminal& terminal, Size size, const std::uint8_t* data, std::size_t length);

} // namespace render_check
