#include "control/texts.h"

namespace control::texts {

// 0xFA is the small centred dot between the parts of the address.
constexpr std::string_view banner =
    "BLATTER Version 1.2  Kornblum Tools \xFA Brombeerhang 7 \xFA 38531 Quendelhausen";

// CP437: 0x81 ü, 0x84 ä, 0x94 ö, 0x18 0x19 the arrows up and down.
constexpr std::string_view info_lines[info_line_count] = {
    "",
    banner,
    "                        ab 1.7.1993: Am M\x81hlgraben 3 \xFA 38533 Quendelhausen",
    "Herzlichen Dank an Hedwig Saatkamp f\x81r ihre freundliche Unterst\x81tzung.",
    "",
    "BLATTER zeigt Textdateien bis 14999 Zeilen zu je 255 Zeichen an.",
    "Tasten: Pfeile, Strg+Pfeile, Bild\x18\x19, Pos1, Ende; ESC beendet BLATTER.",
    "Die Datei wird nur gelesen und niemals ver\x84ndert.",
    "",
    "Alle Rechte bei Ruprecht Wendeborn, Kornblum Tools.",
    "",
    "Die neueste Version von BLATTER erhalten Sie f\x81r 15,- DM.",
    "Eine pers\x94nliche Version mit Ihrem Namen statt KORNBLUM TOOLS: 35,- DM.",
    "Den vollst\x84ndigen Quelltext von BLATTER gibt es f\x81r 60,- DM.",
    "Porto und Verpackung kosten jeweils 5,- DM.",
    "Geliefert wird nur gegen Vorkasse, per Verrechnungsscheck oder in bar,",
    "an die oben genannte Anschrift.",
    "",
};

} // namespace control::texts
