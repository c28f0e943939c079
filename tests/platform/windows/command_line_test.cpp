/*
 * Checks how a raw Windows command line is cut into words, with a table of lines and the words
 * that split() must give for each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/command_line.h"

TEST(WindowsCommandLine, SplitsAsTheCRuntimeDoes) {
    using Words = std::vector<std::string>;
    // Backslashes are special only before a quote: four and a quote give two backslashes and open
    // a quoted part, three and a quote give one backslash and a literal quote. Inside quotes, a
    // doubled quote stands for one.
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"blatter.exe a.txt", {"blatter.exe", "a.txt"}},
        {"blatter", {"blatter"}},
        {"blatter  a\t b \x01 c  ", {"blatter", "a", "b", "c"}},
        {"\"C:\\Program Files\\blatter.exe\" \"mein text.txt\"", {"C:\\Program Files\\blatter.exe", "mein text.txt"}},
        {"C:\\tools\\blatter.exe C:\\texte\\a.txt", {"C:\\tools\\blatter.exe", "C:\\texte\\a.txt"}},
        {"blatter mein\" \"text.txt", {"blatter", "mein text.txt"}},
        {"blatter \"a\\\"b\"", {"blatter", "a\"b"}},
        {"blatter a\\\\\\\\\"b c\"", {"blatter", "a\\\\b c"}},
        {"blatter a\\\\\\\"b", {"blatter", "a\\\"b"}},
        {"blatter \"a\"\"b\"", {"blatter", "a\"b"}},
        {"blatter \"\" x", {"blatter", "", "x"}},
        {"blatter \"offen bis zum Ende", {"blatter", "offen bis zum Ende"}},
        {"blatter \xC3\x84rger.txt", {"blatter", "\xC3\x84rger.txt"}},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::windows::command_line::split(c.line), c.words) << c.line;
}
