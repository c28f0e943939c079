// A differential check of the renderer: operations on the cell buffer, flushed through
// a terminal profile, replayed in libvterm and compared cell by cell with the buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <string_view>

#include "emulator.h"
#include "platform/posix/capabilities.h"

namespace render_check {

struct Terminal {
    const char* name;
    platform::posix::capabilities::Profile profile;
};

// xterm, GNU screen (no bce), the Linux console (no SU/SD, bright as bold, IL/DL short of
// the region's bottom), a VT220 (no colours, IL/DL only), a bare terminal (cursor addressing
// and nothing else), one that wraps at once at the margin, and one with its own cursor
// address (HVP, no CHA or VPA).
std::vector<Terminal> terminals();

// libvterm as the terminal of a profile. Where the profile's IL and DL spare the scroll
// region's last row (the Linux console), the replay cuts their counts as that terminal
// does: to the rows from the cursor to the region's bottom less one, none when that is 0.
struct Replay {
    testing_support::Emulator& emulator;
    bool spare_last_row;
    int region_top = 1;
    int region_bottom;
};

Replay replay_on(testing_support::Emulator& emulator, const platform::posix::capabilities::Profile& profile);
void feed(Replay& replay, std::string_view bytes);

// The profile of the Linux console as its terminfo entry and kernel have it.
platform::posix::capabilities::Profile linux_console_profile();

struct Size {
    int columns;
    int rows;
};

// 80x25, 80x24, 60x20, 100x30, and the extremes: 1x1, 10x3, 80x1, 500x200.
std::vector<Size> sizes();

// Runs the operations data describes (the viewer's kinds of change: the view moved by rows
// and columns, noted rightly, wrongly or not at all; a row moved sideways; text and colours
// written; cursor shown and hidden) and flushes now and then.
// Returns "" when every frame showed the buffer exactly and used only the sequences the
// profile has, else what went wrong first.
std::string run(const Terminal& terminal, Size size, const std::uint8_t* data, std::size_t length);
// The same on an emulator of the terminal's size that may have been used before.
std::string run_on(testing_support::Emulator& emulator, const Terminal& terminal, const std::uint8_t* data,
                   std::size_t length);

} // namespace render_check
