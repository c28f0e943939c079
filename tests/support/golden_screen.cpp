/*
 * Turns an emulator's screen into a text picture, reads such pictures from files and compares two
 * of them. picture_of samples the cells, format_picture writes the file form, and read_picture
 * parses that same form: two header lines, then glyphs, foreground and background, each as a
 * heading and one |...| line per row. same_picture decides whether two pictures match, and
 * side_by_side lays out their differences for a reader. Colours are kept as PC colour digits,
 * translated from the terminal's ANSI indices.
 */
#include "golden_screen.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace testing_support {
namespace {

// Neither this nor the '?' below is a hexadecimal digit, so they cannot be mistaken for a colour.
constexpr char default_colour = '.';
constexpr char unknown_colour = '?';
constexpr char bar = '|';
constexpr const char* glyph_heading = "glyphs";
constexpr const char* foreground_heading = "foreground";
constexpr const char* background_heading = "background (8 and up: blinking)";

char hex_digit(int value) { return "0123456789ABCDEF"[value & 15]; }

// The PC colour a terminal's ANSI colour index stands for, or -1.
int pc_colour_of_ansi(int ansi) {
    // Searches the table backwards: ANSI 4 stands at index 1, the PC's blue. Direct colours (-2)
    // and indices from 16 up are not in it and give -1.
    for (int pc = 0; pc < 16; ++pc)
        if (ansi_colour_of_pc[pc] == ansi) return pc;
    return -1;
}

// One character per cell: ANSI 1 becomes '4', the PC's red.
char foreground_digit(const ScreenCell& cell) {
    if (cell.foreground == -1) return default_colour;
    const int pc = pc_colour_of_ansi(cell.foreground);
    return pc < 0 ? unknown_colour : hex_digit(pc);
}

char background_digit(const ScreenCell& cell) {
    // A blinking cell on the default background has no PC colour to add the 8 to, so it shows as
    // unknown.
    if (cell.background == -1) return cell.blink ? unknown_colour : default_colour;
    const int pc = pc_colour_of_ansi(cell.background);
    // The digits from 8 up are taken by blinking, so a bright background cannot be written as one.
    if (pc < 0 || pc > 7) return unknown_colour;
    // Blinking sets bit 3, as in a PC text attribute: blue is 1, blinking blue 1 | 8 = '9'.
    return hex_digit(pc | (cell.blink ? 8 : 0));
}

// The characters of a UTF-8 text, one string each.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        // The lead byte tells the length: 0xE2 starts three bytes. A stray continuation byte
        // counts as one character, and a character cut off at the end is kept as the bytes that
        // are left.
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

// The part of a picture line between its bars, or false.
bool between_bars(const std::string& line, std::string& inside) {
    // The size is checked first so that a lone bar does not pass as both ends. Bars between the
    // outer two are ordinary glyphs.
    if (line.size() < 2 || line.front() != bar || line.back() != bar) return false;
    inside = line.substr(1, line.size() - 2);
    return true;
}

std::string glyph_row(const Picture& picture, int row) {
    std::string text;
    for (const std::string& glyph : picture.glyphs[static_cast<std::size_t>(row)]) text += glyph;
    return text;
}

// Part 0 is the glyphs, 1 the foreground and 2 the background, the order in which the reader and
// both writers go through them.
std::string picture_line(const Picture& picture, int part, int row) {
    const auto r = static_cast<std::size_t>(row);
    if (part == 0) return bar + glyph_row(picture, row) + bar;
    return bar + (part == 1 ? picture.foreground[r] : picture.background[r]) + bar;
}

std::string pad_to(const std::string& line, int columns) {
    // Counts characters, not bytes: a box-drawing glyph is three bytes in UTF-8 but takes one
    // column. A line already wide enough is returned unchanged.
    const int shown = static_cast<int>(characters(line).size());
    return line + std::string(static_cast<std::size_t>(shown < columns ? columns - shown : 0), ' ');
}

} // namespace

// Rows are appended, so the picture passed in must have none yet. On failure error says why, and
// the picture may be partly filled.
bool read_picture(const std::string& path, Picture& picture, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    std::getline(file, line);
    if (std::sscanf(line.c_str(), "screen %dx%d:", &picture.columns, &picture.rows) != 2 || picture.columns <= 0 ||
        picture.rows <= 0) {
        error = "first line is not \"screen COLUMNSxROWS: title\": " + line;
        return false;
    }
    const std::size_t colon = line.find(':');
    // The title starts behind the colon and its blank: "screen 80x25: start" gives "start". When
    // the colon ends the line, the title is empty.
    picture.title = line.substr(colon + 1 < line.size() ? colon + 2 : line.size());
    std::getline(file, line);
    if (line.rfind("cursor: ", 0) != 0) {
        error = "second line is not \"cursor: ...\": " + line;
        return false;
    }
    picture.cursor = line.substr(8);
    for (int part = 0; part < 3; ++part) {
        // Read only to get past it; its wording is not checked.
        std::getline(file, line); // the heading
        for (int row = 1; row <= picture.rows; ++row) {
            std::string inside;
            if (!std::getline(file, line) || !between_bars(line, inside)) {
                error = "picture " + std::to_string(part + 1) + ", row " + std::to_string(row) + " is no |...| line";
                return false;
            }
            const std::vector<std::string> cells = characters(inside);
            // Glyph cells may be several bytes long, so characters are compared with the column
            // count, not the line's size.
            if (static_cast<int>(cells.size()) != picture.columns) {
                error = "picture " + std::to_string(part + 1) + ", row " + std::to_string(row) + " has " +
                        std::to_string(cells.size()) + " cells";
                return false;
            }
            // Glyphs are kept as one string per cell because of their varying length; a colour row
            // stays one string with a digit per cell.
            if (part == 0) picture.glyphs.push_back(cells);
            else (part == 1 ? picture.foreground : picture.background).push_back(inside);
        }
    }
    return true;
}

Picture picture_of(const Emulator& screen, const std::string& title) {
    Picture picture;
    picture.columns = screen.columns();
    picture.rows = screen.rows();
    picture.title = title;
    // A hidden cursor is recorded without its position, so two pictures do not differ over a place
    // nobody sees.
    picture.cursor = screen.cursor_visible()
                         ? std::to_string(screen.cursor_column()) + "," + std::to_string(screen.cursor_row())
                         : "hidden";
    for (int row = 1; row <= picture.rows; ++row) {
        std::vector<std::string> glyphs;
        std::string foreground, background;
        for (int column = 1; column <= picture.columns; ++column) {
            const ScreenCell cell = screen.cell(column, row);
            glyphs.push_back(cell.text);
            foreground += foreground_digit(cell);
            background += background_digit(cell);
        }
        picture.glyphs.push_back(glyphs);
        picture.foreground.push_back(foreground);
        picture.background.push_back(background);
    }
    return picture;
}

std::string format_picture(const Picture& picture) {
    std::ostringstream out;
    out << "screen " << picture.columns << "x" << picture.rows << ": " << picture.title << "\n";
    out << "cursor: " << picture.cursor << "\n";
    // In the order of the part numbers, which is also the order read_picture expects.
    const char* headings[] = {glyph_heading, foreground_heading, background_heading};
    for (int part = 0; part < 3; ++part) {
        out << headings[part] << "\n";
        for (int row = 0; row < picture.rows; ++row) out << picture_line(picture, part, row) << "\n";
    }
    return out.str();
}

// The title is only a label and is left out, so a stored picture matches a screen that was given
// another one.
bool same_picture(const Picture& a, const Picture& b) {
    return a.columns == b.columns && a.rows == b.rows && a.cursor == b.cursor && a.glyphs == b.glyphs &&
           a.foreground == b.foreground && a.background == b.background;
}

std::string side_by_side(const Picture& expected, const Picture& actual) {
    std::ostringstream out;
    // The two extra columns are the bars around each row.
    const int width = expected.columns + 2;
    // The five blanks match what stands between the halves further down: a two-character mark, a
    // two-digit row number and a blank.
    out << pad_to("expected: " + expected.title, width) << "     actual\n";
    out << pad_to("cursor: " + expected.cursor, width) << (expected.cursor == actual.cursor ? "     " : "  !  ")
        << "cursor: " << actual.cursor << "\n";
    const char* headings[] = {glyph_heading, foreground_heading, background_heading};
    for (int part = 0; part < 3; ++part) {
        out << headings[part] << "\n";
        // Runs to the taller picture's last row. A row that one side lacks is an empty string
        // there and gets the '!', as a real row has at least its bars.
        for (int row = 0; row < expected.rows || row < actual.rows; ++row) {
            const std::string left = row < expected.rows ? picture_line(expected, part, row) : "";
            const std::string right = row < actual.rows ? picture_line(actual, part, row) : "";
            char number[16];
            std::snprintf(number, sizeof number, "%2d", row + 1);
            out << pad_to(left, width) << (left == right ? "  " : " !") << number << " " << right << "\n";
        }
    }
    int listed = 0;
    // Cells are compared only where both pictures have them; surplus rows and columns show up in
    // the part above.
    for (int row = 0; row < expected.rows && row < actual.rows; ++row)
        for (int column = 0; column < expected.columns && column < actual.columns; ++column) {
            const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(column);
            // Background before foreground, like the two digits of a PC attribute byte: 17 is
            // light grey on blue.
            const std::string want = "\"" + expected.glyphs[r][c] + "\" in " + expected.background[r][c] + expected.foreground[r][c];
            const std::string got = "\"" + actual.glyphs[r][c] + "\" in " + actual.background[r][c] + actual.foreground[r][c];
            if (want == got) continue;
            // Ten differences are listed; the eleventh prints the dots and ends the report.
            if (++listed > 10) {
                out << "...\n";
                return out.str();
            }
            out << "column " << column + 1 << ", row " << row + 1 << ": expected " << want << ", got " << got << "\n";
        }
    return out.str();
}

// A text that shows what the page must get right: code page 437 glyphs, control bytes,
// a tab, lines cut at column 79 and beyond column 160, and a last line without a line end.
std::string screens_sample_text() {
    std::string ruler; // "....+....1....+....2" up to 255 bytes: its digit is the tens of the column
    // Every tenth column shows its tens without the hundreds: column 120 gives 12 % 10 = '2'.
    for (int column = 1; column <= 255; ++column)
        ruler += column % 10 == 0 ? static_cast<char>('0' + column / 10 % 10) : column % 5 == 0 ? '+' : '.';
    std::string text;
    text += "Bildschirmprobe f\x81r blatter: \x84\x94\x81 \x8E\x99\x9A \xE1 \xC9\xCD\xBB \xBA \xC8\xCD\xBC \xB0\xB1\xB2\xDB\r\n";
    text += "\r\n";
    text += ruler + "\r\n";
    text += "Tabulator:\tzwischen\tW\x94rtern\r\n";
    // The length is given because the text holds a zero byte, at which a plain literal would end:
    // 34 bytes up to and including the zero, 5 for " Ende".
    text += std::string("Steuerbytes: \x01\x02\x03\x04\x05\x06 \x07\x08\x0A \x0E\x0F\x10\x11 \x1B \x7F \x00 Ende", 39) + "\r\n";
    text += std::string(78, '-') + "|\r\n"; // 79 bytes: the last text column
    text += std::string(79, '=') + "X\r\n"; // 80 bytes: the X is never shown
    // Seven lines with CR LF stand before these, so the number in the text is the line's own.
    for (int n = 8; n <= 40; ++n) {
        std::string line = "Zeile " + std::to_string(n) + " ";
        const std::size_t length = static_cast<std::size_t>(100 + n * 5);
        for (char letter = 'a'; line.size() < length && line.size() < 255; letter = letter == 'z' ? 'a' : letter + 1)
            line += letter;
        text += line + "\r\n";
    }
    text += "Letzte Zeile, ohne Zeilenende";
    return text;
}

} // namespace testing_support
