// The escape sequences the normal console writes on a terminal, in their ANSI form, by
// name. The POSIX backend's own are in posix/escapes.h.
#pragma once
#include <string_view>

namespace platform::escapes {

constexpr std::string_view show_cursor = "\x1b[?25h";
constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view clear_screen = "\x1b[2J";              // in the current background
constexpr std::string_view cursor_home = "\x1b[H";
constexpr std::string_view line_feed = "\n";                      // scrolls at the bottom margin

// The sequences the normal console writes (clear, home, cursor shown or hidden): a
// screen that is no terminal (the Windows console without virtual-terminal processing,
// the web page) recognises them in the stream and acts on them itself.
enum class NormalConsoleControl { cursor_home, clear_screen, show_cursor, hide_cursor };

struct NormalConsoleSequence {
    std::string_view bytes;
    NormalConsoleControl control;
};

constexpr NormalConsoleSequence normal_console_sequences[] = {
    {cursor_home, NormalConsoleControl::cursor_home},
    {clear_screen, NormalConsoleControl::clear_screen},
    {show_cursor, NormalConsoleControl::show_cursor},
    {hide_cursor, NormalConsoleControl::hide_cursor},
};

} // namespace platform::escapes
