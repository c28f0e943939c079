// The program's own texts, in code page 437.
#pragma once
#include <string_view>

namespace control::texts {

extern const std::string_view banner;
// Has to match the list in texts.cpp: more entries than this do not compile, and fewer leave empty
// views that print as blank lines.
constexpr int info_line_count = 18;
extern const std::string_view info_lines[info_line_count];

constexpr std::string_view usage = "AUFRUF: BLATTER <DATEINAME>";
constexpr std::string_view usage_info = "INFO'S: BLATTER /?";
// Starts with a space because the file name is joined directly before it.
constexpr std::string_view not_found = " wurde nicht gefunden";
// The literal is split because f is a hex digit: unsplit, the escape would run on into the letters
// after 0x99.
constexpr std::string_view open_failed = "Fehler beim \x99" "ffnen von ";
constexpr std::string_view read_failed = "Lesefehler auf ";
constexpr std::string_view out_of_memory = "Zu wenig Speicher !";
constexpr std::string_view no_terminal = "BLATTER braucht ein Terminal f\x81" "r die Anzeige";
constexpr std::string_view no_cursor_addressing =
    "BLATTER kann auf diesem Terminal den Cursor nicht setzen (TERM pr\x81" "fen)";
constexpr std::string_view ended = "BLATTER ist nun beendet";
constexpr std::string_view ended_info = "BLATTER Info's mit dem Aufruf: BLATTER /?";

} // namespace control::texts
