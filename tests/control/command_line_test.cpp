/*
 * Runs the built program with different arguments and compares its exit code and output with what
 * is expected. Usage, help and error reports end with exit code 1; a file that was shown gives 0.
 * The expected reports start with the shared banner, and not_found builds the most frequent one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "pty_session.h"

using testing_support::blatter_binary;
using testing_support::run_program;
using testing_support::TempDir;

namespace {

using testing_support::banner;
const std::string usage = banner + "AUFRUF: BLATTER <DATEINAME>\nINFO'S: BLATTER /?\n";

// The program reports a missing name in capitals; callers pass it already converted.
std::string not_found(const std::string& name) { return banner + name + " wurde nicht gefunden\n"; }

std::string repeated(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

} // namespace

TEST(CommandLine, Outcomes) {
    TempDir dir;
    mkdir(dir.path("folder").c_str(), 0755);
    // The letters a to z are raised but ä stays, so "äbc.txt" is reported as "äBC.TXT". The euro
    // sign has no place in code page 437 and comes out as "?". A directory gets the same report as
    // a missing file, and "/HELP" is taken for a file name, not a switch.
    const struct {
        std::vector<std::string> arguments;
        std::string output;
    } cases[] = {
        {{}, usage},
        {{"a.txt", "b.txt"}, usage},
        {{"/HELP"}, not_found("/HELP")},
        {{"/help"}, not_found("/HELP")},
        {{"readme.txt"}, not_found("README.TXT")},
        {{"äbc.txt"}, not_found("äBC.TXT")},
        {{"folder"}, not_found("FOLDER")},
        {{""}, not_found("")},
        {{"*.txt"}, not_found("*.TXT")},
        {{"€uro"}, not_found("?URO")},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{blatter_binary()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto result = run_program(argv, "", dir.dir());
        // The first case has no arguments[0] to name in a failure, hence the placeholder.
        EXPECT_EQ(result.exit_code, 1) << (c.arguments.empty() ? "(none)" : c.arguments[0]);
        EXPECT_EQ(result.output, c.output) << (c.arguments.empty() ? "(none)" : c.arguments[0]);
    }
}

TEST(CommandLine, TheNineHelpSwitchesWriteTheInformationText) {
    for (const char* help : {"/?", "?", "-?", "/h", "h", "-h", "/H", "H", "-H"}) {
        const auto result = run_program({blatter_binary(), help});
        EXPECT_EQ(result.exit_code, 1) << help;
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Each pass takes the text up to the next line end. start finishes just behind the last
        // one, so it equals the output's size only when nothing follows.
        for (std::size_t end; (end = result.output.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(result.output.substr(start, end - start));
        ASSERT_EQ(lines.size(), 18u) << help;
        ASSERT_EQ(start, result.output.size()) << "the text ends with a line end";
        // The banner's last byte is its line end, which the splitting has removed from the lines.
        EXPECT_EQ(lines[1], banner.substr(0, banner.size() - 1));
        // The later address, indented by 24 blanks.
        EXPECT_EQ(lines[2].find_first_not_of(' '), 24u);
        for (int empty : {0, 4, 8, 10, 17}) EXPECT_EQ(lines[empty], "") << "line " << empty + 1;
        for (const auto& line : lines) {
            std::size_t characters = 0;
            // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "ö", the
            // bytes C3 B6, is one character.
            for (unsigned char c : line) characters += (c & 0xC0) != 0x80;
            EXPECT_LE(characters, 77u) << line;
        }
        EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << "no colour codes";
    }
}

TEST(CommandLine, AFileIsLoadedReleasedAndTheEndScreenShown) {
    TempDir dir;
    const std::string path = dir.write("text.txt", "eins\r\nzwei\r\n");
    chmod(path.c_str(), 0444); // read-only files count as existing and open read-only
    const auto result = testing_support::run_viewer({path}); // ESC on the first page
    EXPECT_EQ(result.exit_code, 0);
    const std::string& end = testing_support::end_screen;
    // Checked first, as the unsigned subtraction below would wrap on a shorter output.
    ASSERT_GE(result.output.size(), end.size());
    EXPECT_EQ(result.output.substr(result.output.size() - end.size()), end);
}

TEST(CommandLine, ALongNameLosesItsEndNeverTheMessage) {
    // A report line holds 255 bytes in code page 437; the message keeps its room.
    TempDir dir;
    // A socket exists but cannot be opened; /proc/self/mem cannot be read from its start.
    const std::string socket = dir.make_directory(std::string(120, 'd') + "/" + std::string(120, 'e')) + "/socket";
    ASSERT_EQ(mknod(socket.c_str(), S_IFSOCK | 0644, 0), 0);
    // Each "./" stays in the same directory, so the path still names the same file, but with 11 +
    // 260 + 3 = 274 bytes.
    const std::string memory = "/proc/self/" + repeated("./", 130) + "mem";
    // The room for a name is 255 less the message: " wurde nicht gefunden" has 21 bytes and leaves
    // 234, "Fehler beim Öffnen von " has 23 and leaves 232, "Lesefehler auf " has 15 and leaves
    // 240. Names of 234 and 235 bytes sit on both sides of the limit.
    const struct {
        std::string argument;
        std::string output;
    } cases[] = {
        {std::string(234, 'n'), not_found(std::string(234, 'N'))},
        {std::string(235, 'n'), not_found(std::string(234, 'N'))},
        {std::string(300, 'n'), not_found(std::string(234, 'N'))},
        {repeated("ä", 250), not_found(repeated("ä", 234))}, // one byte each in code page 437
        {socket, banner + "Fehler beim Öffnen von " + socket.substr(0, 232) + "\n"},
        {memory, banner + "Lesefehler auf " + memory.substr(0, 240) + "\n"},
    };
    for (const auto& c : cases) {
        const auto result = run_program({blatter_binary(), c.argument});
        EXPECT_EQ(result.exit_code, 1) << c.argument;
        EXPECT_EQ(result.output, c.output) << c.argument;
    }
}
