/*
 * Splits the line in one pass from left to right: program_name and argument each append to a word
 * and return the index where they stopped, and skip_blanks carries it on to the next word.
 */
#include "platform/windows/command_line.h"

namespace platform::windows::command_line {
namespace {

constexpr char quote = '"';
constexpr char backslash = '\\';

// The cast keeps UTF-8 bytes from 0x80 up, negative where char is signed, from counting as blanks.
bool is_blank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= 0x20; }

std::size_t skip_blanks(std::string_view line, std::size_t i) {
    while (i < line.size() && is_blank(line[i])) ++i;
    return i;
}

// The program's name: no backslash rules, since a path is full of backslashes.
std::size_t program_name(std::string_view line, std::string& word) {
    std::size_t i = 0;
    if (i < line.size() && line[i] == quote) {
        for (++i; i < line.size() && line[i] != quote; ++i) word += line[i];
        return i < line.size() ? i + 1 : i;
    }
    for (; i < line.size() && !is_blank(line[i]); ++i) word += line[i];
    return i;
}

// One argument from i; returns where it ends.
std::size_t argument(std::string_view line, std::size_t i, std::string& word) {
    bool quoted = false;
    while (i < line.size() && (quoted || !is_blank(line[i]))) {
        std::size_t backslashes = 0;
        while (i < line.size() && line[i] == backslash) {
            ++backslashes;
            ++i;
        }
        // Backslashes are special just before a quote: a\\\"b has three, giving one backslash and
        // a literal quote, so the word is a\"b.
        if (i < line.size() && line[i] == quote) {
            word.append(backslashes / 2, backslash);
            if (backslashes % 2 == 1) {
                word += quote;
            } else if (quoted && i + 1 < line.size() && line[i + 1] == quote) {
                // Two quotes inside a quoted part: "a""b" gives a"b, and the part stays open after
                // the pair.
                word += quote;
                ++i;
            } else {
                quoted = !quoted;
            }
            ++i;
            continue;
        }
        word.append(backslashes, backslash);
        if (i < line.size() && (quoted || !is_blank(line[i]))) word += line[i++];
    }
    return i;
}

} // namespace

std::vector<std::string> split(std::string_view line) {
    // An empty line still yields one word, the empty program name.
    std::vector<std::string> words(1);
    std::size_t i = skip_blanks(line, program_name(line, words[0]));
    while (i < line.size()) {
        // Added before parsing, so that "" yields an empty word.
        words.emplace_back();
        i = skip_blanks(line, argument(line, i, words.back()));
    }
    return words;
}

} // namespace platform::windows::command_line
