// blatter.exe under wine: wine's console draws on the pseudo-terminal, and libvterm
// reads the screen from there. Every key sequence goes out in one write, since
// wine's console does not join a sequence split across reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/cp437.h"
#include "pty_session.h"

using testing_support::numbered_text;
using testing_support::status;
using testing_support::PtySession;
using testing_support::RunResult;
using testing_support::ScreenCell;
using testing_support::TempDir;

namespace {

using namespace std::chrono_literals;

// Every wine process of the tests shares the one prefix and its running server; names
// reach the program through wine in UTF-8.
const bool environment_ready = [] {
    ::setenv("WINEPREFIX", WINE_PREFIX, 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    return true;
}();

constexpr auto starting = 20s; // a cold wine takes its time
constexpr int exit_timeout_ms = 20000;

std::vector<std::string> under_wine(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {WINE, WINDOWS_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

constexpr const char* key_bar = " ESC \u2502 \u2191\u2193\u2192\u2190 \u2502 Bild\u2191\u2193 \u2502 Pos1/Ende";

// Waits until the key bar shows on the last row of the session's window.
bool open_under_wine(PtySession& session, const std::string& name, const std::string& directory) {
    session.start(under_wine({name}), directory);
    if (!session.wait_for([&] { return session.row_contains(session.rows(), key_bar); }, starting)) return false;
    session.settle();
    return true;
}

// The PC colour of an ANSI palette index as wine writes it: the console's default
// colours are light grey on black.
int pc_colour(int ansi, bool foreground) {
    if (ansi < 0) return foreground ? 7 : 0;
    static constexpr int from_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return from_ansi[ansi & 7] | (ansi & 8);
}

int pc_attribute(const ScreenCell& cell) {
    return pc_colour(cell.background, false) << 4 | pc_colour(cell.foreground, true);
}

// The path as a Windows program under wine sees a name in a directory of the Unix file
// system: on drive Z:, with backslashes, upper-cased.
std::string windows_full_path(const std::string& unix_path) {
    std::string path = "Z:" + unix_path;
    for (char& c : path) {
        if (c == '/') c = '\\';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return path;
}

// What the screen must show: a glyph and a PC attribute per cell.
class ExpectedScreen {
public:
    void fill_row(int row, int attribute) {
        for (int column = 1; column <= 80; ++column) put(row, column, " ", attribute);
    }
    void put(int row, int column, const std::string& cp437_bytes, int attribute) {
        for (std::size_t i = 0; i < cp437_bytes.size() && column + static_cast<int>(i) <= 80; ++i)
            cells_[row - 1][column - 1 + i] = {std::string(platform::cp437::glyph(static_cast<unsigned char>(cp437_bytes[i]))), attribute};
    }
    // The cells that differ, one line each.
    std::string differences(const PtySession& session) const {
        std::string report;
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column) {
                const ScreenCell seen = session.cell(column, row);
                const Cell& wanted = cells_[row - 1][column - 1];
                if (seen.text == wanted.glyph && pc_attribute(seen) == wanted.attribute) continue;
                char line[160];
                std::snprintf(line, sizeof line, "(%d,%d): '%s' %02X, expected '%s' %02X\n", column, row, seen.text.c_str(),
                              pc_attribute(seen), wanted.glyph.c_str(), wanted.attribute);
                report += line;
            }
        return report;
    }

private:
    struct Cell {
        std::string glyph = " ";
        int attribute = 0x07;
    };
    Cell cells_[25][80];
};

// The path of a file of the Unix file system as a Windows program under wine names it.
std::string windows_path(const std::string& unix_path) {
    std::string path = "Z:" + unix_path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// What the console probe saw, run in wine's console in a pseudo-terminal: the windows
// it read (their rows) and the lines on the console's state.
struct ProbeReport {
    std::vector<std::vector<std::string>> windows;
    std::string state;
    std::string text;
};

ProbeReport run_probe(const std::vector<std::string>& options, const std::vector<std::string>& program) {
    TempDir dir;
    const std::string report_path = dir.path("report.txt");
    std::vector<std::string> command = {WINE, CONSOLE_PROBE, windows_path(report_path)};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), program.begin(), program.end());
    PtySession session;
    session.start(command, dir.dir());
    ProbeReport report;
    if (session.wait_exit(std::chrono::milliseconds(2 * exit_timeout_ms + 20000)) != 0) return report;
    report.text = read_file(report_path);
    std::istringstream lines(report.text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("window ", 0) == 0 && line.find('x') != std::string::npos) report.windows.emplace_back();
        else if (!line.empty() && line[0] == '|' && !report.windows.empty()) report.windows.back().push_back(line.substr(1, line.size() - 2));
        else report.state += line + "\n";
    }
    return report;
}

// Every byte a text line can show: CR and Ctrl+Z end lines and the text.
std::string showable_bytes() {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != 13 && byte != 26) bytes += static_cast<char>(byte);
    return bytes;
}

} // namespace

TEST(WineViewer, FirstFrameShowsEveryCellsGlyphAndColours) {
    ASSERT_TRUE(environment_ready);
    const std::string bytes = showable_bytes();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < bytes.size(); i += 64) lines.push_back(bytes.substr(i, 64));
    for (int n = 1; n <= 30; ++n) lines.push_back("Zeile " + std::to_string(n));
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    TempDir dir;
    // A name with a blank: one word of the command line, as wine quotes it.
    const std::string name = "erste Seite.txt";
    dir.write(name, text);
    PtySession session;
    ASSERT_TRUE(open_under_wine(session, name, dir.dir())) << session.screen().screen_text();

    const std::string full = windows_full_path(dir.path(name));
    ASSERT_GT(full.size(), 30u);
    const std::string title = full.substr(0, 2) + "\\..." + full.substr(full.size() - 23);
    ExpectedScreen expected;
    expected.fill_row(1, 0x30);
    expected.put(1, 1, " KORNBLUM TOOLS", 0x30);
    expected.put(1, 9 + (70 - static_cast<int>(title.size())) / 2, title, 0x30);
    expected.put(1, 72, "FREEWARE", 0x30);
    for (int row = 2; row <= 24; ++row) {
        expected.fill_row(row, 0x1B);
        expected.put(row, 1, lines[static_cast<std::size_t>(row - 2)], 0x1B);
    }
    expected.fill_row(25, 0x30);
    expected.put(25, 1, " ESC \xB3 \x18\x19\x1A\x1B \xB3 Bild\x18\x19 \xB3 Pos1/Ende", 0x30);
    expected.put(25, 65, status(1) + " ", 0x3E);
    EXPECT_EQ(expected.differences(session), "");
    EXPECT_FALSE(session.screen().cursor_visible());
}

TEST(WineViewer, NavigationKeys) {
    TempDir dir;
    dir.write("a.txt", numbered_text(100) + std::string(200, 'x') + "\r\n");
    PtySession session;
    ASSERT_TRUE(open_under_wine(session, "a.txt", dir.dir())) << session.screen().screen_text();
    const struct {
        const char* key;
        int top_line;
        int first_column;
    } steps[] = {
        {"\x1b[B", 2, 1},         {"\x1b[6~", 24, 1},       {"\x1b[A", 23, 1},
        {"\x1b[5~", 1, 1},        {"\x1b[A", 1, 1},         {"\x1b[F", 101, 1},
        {"\x1b[B", 101, 1},       {"\x1b[H", 1, 1},         {"\x1b[D", 1, 2},
        {"\x1b[1;5D", 1, 12},     {"\x1b[C", 1, 11},        {"\x1b[1;5C", 1, 1},
        {"\x1b[C", 1, 1},         {"\x1bOF", 101, 1},       {"\x1bOH", 1, 1},
        {"\x1b[B\x1b[B\x1b[B", 4, 1}, // keys that come together all count
    };
    for (const auto& step : steps) {
        session.send(step.key);
        const std::string wanted = status(step.top_line, step.first_column);
        ASSERT_TRUE(session.wait_for([&] { return session.row_contains(25, wanted); }, 5s))
            << std::string(step.key + 1) << ": " << session.row_text(25);
    }
    EXPECT_EQ(session.row_text(2).substr(0, 8), "Zeile 4 ");
    session.send("\x1b[F");
    ASSERT_TRUE(session.wait_for([&] { return session.row_contains(25, status(101)); }, 5s));
    EXPECT_EQ(session.row_text(2), std::string(79, 'x') + " "); // 79 columns of text, as on POSIX
    EXPECT_EQ(session.row_text(3), std::string(80, ' '));
}

TEST(WineViewer, EscapeShowsTheEndScreenAndExitsWithZero) {
    TempDir dir;
    dir.write("a.txt", numbered_text(40));
    PtySession session;
    ASSERT_TRUE(open_under_wine(session, "a.txt", dir.dir())) << session.screen().screen_text();
    session.send("\x1b");
    EXPECT_EQ(session.wait_exit(std::chrono::milliseconds(exit_timeout_ms)), 0);
    EXPECT_EQ(session.row_text(1), "BLATTER ist nun beendet" + std::string(57, ' '));
    EXPECT_EQ(session.row_text(2), "BLATTER Info's mit dem Aufruf: BLATTER /?" + std::string(39, ' '));
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(session.row_text(row), std::string(80, ' ')) << row;
    EXPECT_EQ(pc_attribute(session.cell(1, 1)), 0x07);
    EXPECT_EQ(pc_attribute(session.cell(80, 25)), 0x07);
}

// wine's console turns the byte into Ctrl+C for the control handler, not a key record.
TEST(WineViewer, ControlCBreaksOffWith255) {
    TempDir dir;
    dir.write("a.txt", numbered_text(40));
    PtySession session;
    ASSERT_TRUE(open_under_wine(session, "a.txt", dir.dir())) << session.screen().screen_text();
    session.send("\x03");
    EXPECT_EQ(session.wait_exit(std::chrono::milliseconds(exit_timeout_ms)), 255);
    EXPECT_NE(session.screen().screen_text().find("^C"), std::string::npos) << session.screen().screen_text();
}

// Redirected, reports are UTF-8 with Windows line ends.
TEST(WineReports, RedirectedAsUtf8) {
    std::string banner = testing_support::banner;
    banner.insert(banner.size() - 1, "\r");
    TempDir dir;
    dir.write("voll.txt", [] {
        std::string bytes;
        for (int i = 0; i < 2298; ++i) bytes += std::string(255, 'x') + "\r\n";
        return bytes;
    }());
    dir.write("a.txt", "Hallo\r\n");
    ASSERT_EQ(::mkdir(dir.path("ordner").c_str(), 0755), 0);
    const struct {
        std::vector<std::string> arguments;
        std::string output;
        int exit_code;
    } cases[] = {
        {{}, banner + "AUFRUF: BLATTER <DATEINAME>\r\nINFO'S: BLATTER /?\r\n", 1},
        {{"a.txt", "b.txt"}, banner + "AUFRUF: BLATTER <DATEINAME>\r\nINFO'S: BLATTER /?\r\n", 1},
        {{"fehlt.txt"}, banner + "FEHLT.TXT wurde nicht gefunden\r\n", 1},
        {{"\xC3\xA4nderung.txt"}, banner + "\xC3\xA4NDERUNG.TXT wurde nicht gefunden\r\n", 1},
        {{"ordner"}, banner + "ORDNER wurde nicht gefunden\r\n", 1},
        {{"/HELP"}, banner + "/HELP wurde nicht gefunden\r\n", 1},
        {{"voll.txt"}, banner + "Zu wenig Speicher !\r\n", 1},
        // Found and loaded, but with no console to show it on: the report goes to the error stream.
        {{"a.txt"}, "", 1},
    };
    for (const auto& c : cases) {
        const RunResult result = testing_support::run_program(under_wine(c.arguments), "", dir.dir());
        EXPECT_EQ(result.output, c.output) << (c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(result.exit_code, c.exit_code) << (c.arguments.empty() ? "" : c.arguments[0]);
    }
    const RunResult info = testing_support::run_program(under_wine({"/?"}), "", dir.dir());
    EXPECT_EQ(info.output.substr(0, 2 + banner.size()), "\r\n" + banner);
    EXPECT_EQ(info.exit_code, 1);
}

// On the console, reports go out as UTF-16 and wine shows them on the terminal.
TEST(WineReports, OnTheConsole) {
    TempDir dir;
    PtySession session;
    session.start(under_wine({"\xC3\xA4nderung.txt"}), dir.dir());
    EXPECT_EQ(session.wait_exit(std::chrono::milliseconds(exit_timeout_ms)), 1);
    const std::string screen = session.screen().screen_text();
    EXPECT_NE(screen.find(testing_support::banner.substr(0, testing_support::banner.size() - 1)), std::string::npos) << screen;
    EXPECT_NE(screen.find("\xC3\xA4NDERUNG.TXT wurde nicht gefunden"), std::string::npos) << screen;
}

// A window smaller than the screen shows what a POSIX terminal of its size shows: the
// title bar on the first row, the key bar on the last, text rows lost from below,
// columns cut at the right; nothing wraps and the window never scrolls away.
TEST(WineWindow, SmallWindowsKeepTheTitleAndTheKeyBar) {
    TempDir dir;
    dir.write("a.txt", numbered_text(100));
    for (auto [columns, rows] : {std::pair{64, 20}, {80, 24}}) {
        PtySession session(columns, rows);
        ASSERT_TRUE(open_under_wine(session, "a.txt", dir.dir())) << columns << "x" << rows << "\n" << session.screen().screen_text();
        const auto text_rows_show = [&](int top_line) {
            for (int row = 2; row < rows; ++row) {
                const std::string line = "Zeile " + std::to_string(top_line + row - 2);
                if (session.row_text(row) != line + std::string(static_cast<std::size_t>(columns) - line.size(), ' ')) return false;
            }
            return true;
        };
        EXPECT_TRUE(text_rows_show(1)) << session.screen().screen_text();
        EXPECT_EQ(session.row_text(1).substr(0, 15), " KORNBLUM TOOLS");
        for (int column = 1; column <= columns; ++column) {
            EXPECT_EQ(pc_attribute(session.cell(column, 1)), 0x30) << column;
            EXPECT_EQ(pc_attribute(session.cell(column, rows)), column < 65 ? 0x30 : 0x3E) << column;
        }
        EXPECT_TRUE(columns < 80 || session.row_contains(rows, status(1)));
        EXPECT_FALSE(session.screen().cursor_visible());
        // A page on is the next 22 lines, of which the window shows its first ones.
        session.send("\x1b[6~");
        EXPECT_TRUE(session.wait_for(
            [&] { return text_rows_show(23) && (columns < 80 || session.row_contains(rows, status(23))); }, 5s))
            << session.screen().screen_text();
        EXPECT_EQ(session.row_text(1).substr(0, 15), " KORNBLUM TOOLS");
        EXPECT_TRUE(session.row_contains(rows, key_bar));
        session.send("\x1b");
        EXPECT_EQ(session.wait_exit(std::chrono::milliseconds(exit_timeout_ms)), 0);
    }
}

// A larger window: the screen at its top left, the rest blank in the console's colours.
TEST(WineWindow, ALargerWindowShowsTheScreenAtItsTopLeft) {
    TempDir dir;
    dir.write("a.txt", numbered_text(100));
    PtySession session(100, 30);
    session.start(under_wine({"a.txt"}), dir.dir());
    ASSERT_TRUE(session.wait_for([&] { return session.row_contains(25, status(1)); }, starting)) << session.screen().screen_text();
    session.settle();
    EXPECT_EQ(session.row_text(1).substr(0, 15), " KORNBLUM TOOLS");
    EXPECT_EQ(session.row_text(24).substr(0, 9), "Zeile 23 ");
    EXPECT_EQ(session.row_text(25).find(key_bar), 0u);
    for (int row = 1; row <= 30; ++row)
        for (int column = row <= 25 ? 81 : 1; column <= 100; ++column) {
            ASSERT_EQ(session.cell(column, row).text, " ") << column << "," << row;
            ASSERT_EQ(pc_attribute(session.cell(column, row)), 0x07) << column << "," << row;
        }
    session.send("\x1b");
    EXPECT_EQ(session.wait_exit(std::chrono::milliseconds(exit_timeout_ms)), 0);
}

// The closing lines go to standard output; when they cannot be written there, the
// end is a failed one.
TEST(WineReports, ClosingLinesThatCannotBeWrittenGiveExitCode1) {
    TempDir dir;
    dir.write("a.txt", numbered_text(40));
    const struct {
        std::string output;
        int exit_code;
    } cases[] = {{dir.path("closing.txt"), 0}, {"/dev/full", 1}};
    for (const auto& c : cases) {
        PtySession session;
        session.start_with_output(under_wine({"a.txt"}), c.output, dir.dir());
        ASSERT_TRUE(session.wait_for([&] { return session.row_contains(25, key_bar); }, starting)) << c.output;
        session.send("\x1b");
        EXPECT_EQ(session.wait_exit(std::chrono::milliseconds(exit_timeout_ms)), c.exit_code) << c.output;
    }
    EXPECT_EQ(read_file(dir.path("closing.txt")),
              testing_support::end_screen_first_line + "\r\n" + testing_support::end_screen_second_line + "\r\n");
}

// A crash while the screen shows hands the console back first: the active buffer, the
// input mode, the cursor. The probe in the same console tells one value for each part
// that came back, the values before and after for each that did not.
TEST(WineConsole, ACrashHandsTheConsoleBackFirst) {
    const struct {
        const char* how;
        const char* exit_code; // the code the crash itself gives
    } cases[] = {{"access-violation", "c0000005"}, {"abort", "3"}};
    for (const auto& c : cases) {
        const ProbeReport report = run_probe({}, {WINE_FIXTURE, c.how});
        EXPECT_NE(report.state.find(std::string("exit ") + c.exit_code + "\n"), std::string::npos) << c.how << "\n" << report.text;
        EXPECT_NE(report.state.find("active buffer: the original\n"), std::string::npos) << c.how << "\n" << report.text;
        EXPECT_NE(report.state.find("input mode: "), std::string::npos) << c.how << "\n" << report.text;
        EXPECT_EQ(report.state.find(" -> "), std::string::npos) << c.how << "\n" << report.text;
    }
}

// Without a screen buffer of its own the program draws in the window's part of the
// console's buffer, which keeps its lines above and below; its size, its window and
// the cursor's place and shape come back exactly.
TEST(WineConsole, WithoutItsOwnBufferTheConsolesBufferComesBackExactly) {
    const ProbeReport report = run_probe({"--scrollback", "--look"}, {WINE_FIXTURE, "without-own-buffer"});
    ASSERT_EQ(report.windows.size(), 1u) << report.text;
    const std::vector<std::string>& rows = report.windows[0];
    ASSERT_EQ(rows.size(), 25u) << report.text;
    EXPECT_EQ(rows[0].substr(0, 15), " KORNBLUM TOOLS");
    EXPECT_EQ(rows[1].substr(0, 8), "Zeile 2 ");
    EXPECT_EQ(rows[24].substr(0, 5), " ESC ");
    EXPECT_NE(report.state.find("exit 0\n"), std::string::npos) << report.text;
    for (const char* line : {"buffer size: 80,75\n", "window: 0,25-79,49\n", "cursor position: 5,28\n", "cursor: 42 visible\n"})
        EXPECT_NE(report.state.find(line), std::string::npos) << line << report.text;
    EXPECT_EQ(report.state.find(" -> "), std::string::npos) << report.text;
}

// The window made smaller and larger again while the viewer waits for a key: the
// layout follows each size.
TEST(WineConsole, AResizeLaysTheScreenOutAgain) {
    TempDir dir;
    const std::string path = dir.write("a.txt", numbered_text(100));
    const ProbeReport report = run_probe({"--resize", "64", "20", "--resize", "80", "24"}, {WINDOWS_PROGRAM, windows_path(path)});
    ASSERT_EQ(report.windows.size(), 2u) << report.text;
    const struct {
        std::size_t columns, rows;
    } sizes[] = {{64, 20}, {80, 24}};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::vector<std::string>& rows = report.windows[i];
        ASSERT_EQ(rows.size(), sizes[i].rows) << report.text;
        EXPECT_EQ(rows[0].size(), sizes[i].columns) << report.text;
        EXPECT_EQ(rows[0].substr(0, 15), " KORNBLUM TOOLS");
        for (std::size_t row = 1; row + 1 < rows.size(); ++row)
            EXPECT_EQ(rows[row].substr(0, 9), ("Zeile " + std::to_string(row) + "   ").substr(0, 9)) << report.text;
        EXPECT_EQ(rows.back().find(key_bar), 0u) << report.text;
    }
    EXPECT_NE(report.windows[1].back().find(status(1)), std::string::npos) << report.text;
    EXPECT_NE(report.state.find("exit 0\n"), std::string::npos) << report.text;
}
