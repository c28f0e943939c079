/*
 * Builds the shortest colour change by comparing two PC attributes part by part. A change to the
 * default attribute, or any on a terminal without colours, is a plain reset or nothing; all others
 * become one sequence whose parameters cover intensity, foreground, background and blink. It keeps
 * no state, so the caller must pass the attribute really in force.
 */
#include "platform/posix/pen.h"

#include "platform/console.h"
#include "platform/posix/escapes.h"

namespace platform::posix::pen {
namespace {

using capabilities::Colours;

constexpr int blink_bit = 0x80;
constexpr int bright_bit = 0x08;

// PC colour bits are blue, green, red; ANSI's are red, green, blue.
int ansi_colour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

bool bright(int attribute) { return (attribute & bright_bit) != 0; }
bool blinking(int attribute) { return (attribute & blink_bit) != 0; }

// Under bold_bright 0x17 and 0x1F give the same code, so a change between them sends intensity
// alone.
int foreground_code(int attribute, Colours colours) {
    const int base = bright(attribute) && colours == Colours::sixteen ? escapes::sgr_bright_foreground
                                                                       : escapes::sgr_foreground;
    return base + ansi_colour(attribute & 7);
}

// The mask drops the blink bit: 0x9E gives PC 1, which is ANSI 4.
int background_code(int attribute) { return escapes::sgr_background + ansi_colour((attribute >> 4) & 7); }

// Bold stands for a bright foreground where the terminal has no bright colours of its own.
bool bold(int attribute, Colours colours) { return colours == Colours::bold_bright && bright(attribute); }

} // namespace

Change change(int from, int to, Colours colours) {
    Change sequence;
    if (from == to) return sequence;
    if (to == console::normal_attribute || colours == Colours::none) {
        // The terminal's own colours; without colours every attribute looks like them.
        if (from != unknown && (from == console::normal_attribute || colours == Colours::none)) return sequence;
        sequence.add(escapes::reset_attributes);
        return sequence;
    }
    // The default colours match no numbered colour, so leaving them sends both foreground and
    // background, even for 0x17, whose foreground bits equal those of 0x07.
    const bool from_default = from == unknown || from == console::normal_attribute;
    sequence.add(escapes::control_sequence);
    // The reset must come first: it would cancel any parameter before it.
    if (from == unknown) sequence.parameter(escapes::sgr_reset);
    if (bold(to, colours) && (from_default || !bold(from, colours))) sequence.parameter(escapes::sgr_bold);
    if (!bold(to, colours) && !from_default && bold(from, colours)) sequence.parameter(escapes::sgr_normal_intensity);
    if (from_default || foreground_code(to, colours) != foreground_code(from, colours))
        sequence.parameter(foreground_code(to, colours));
    if (from_default || background_code(to) != background_code(from)) sequence.parameter(background_code(to));
    if (blinking(to) && (from_default || !blinking(from))) sequence.parameter(escapes::sgr_blink);
    if (!blinking(to) && !from_default && blinking(from)) sequence.parameter(escapes::sgr_no_blink);
    sequence.add(std::string_view(&escapes::final_graphic_rendition, 1));
    return sequence;
}

} // namespace platform::posix::pen
