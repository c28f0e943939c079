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


} // namespace platform::escapes
