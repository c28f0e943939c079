/*
 * Runs the console demo, and in the last test the viewer, on a pseudo-terminal and checks the
 * screen, the tty modes and the exit code. The helpers that start the demo wait for its glyph row,
 * so that keys go to a program that has already drawn. The demo echoes keys in row 10: an x and a
 * PC scan code for a special key, plain hex for a character. What a run leaves behind is looked at
 * after wait_exit(), since the terminal is handed back on the way out.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <termios.h>

#include "control_sequences.h"
#include "pty_session.h"

using namespace std::chrono_literals;
using testing_support::numbered_text;
using testing_support::PtySession;
using testing_support::last_private_mode_change;

namespace {

// The last change of this private mode in the raw output must be 'h' (set) while the demo runs and
// 'l' (reset) once it has ended.
constexpr int alternate_scroll = 1007;

// Compares field by field, as a termios may hold padding bytes; the line speeds are not compared.
bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// Starts the demo and waits for its first frame.
void start_demo(PtySession& session, const std::string& argument = "") {
    std::vector<std::string> argv{CONSOLE_FIXTURE};
    if (!argument.empty()) argv.push_back(argument);
    session.start(argv);
    // A failed ASSERT returns from this helper only, so the calling test still runs on; the screen
    // text printed here shows how far the demo got.
    ASSERT_TRUE(session.wait_for([&] { return session.row_contains(3, "ÄÖÜß"); })) << session.screen().screen_text();
}

// Call it after wait_exit(), with the modes the tty had before the demo started.
void expect_terminal_handed_back(PtySession& session, const termios& before) {
    EXPECT_TRUE(same_modes(session.tty_modes(), before));
    EXPECT_FALSE(session.screen().alternate_screen());
    EXPECT_TRUE(session.screen().cursor_visible());
}

} // namespace

TEST(Terminal, CellsColoursAndGlyphsReachTheTerminal) {
    PtySession session;
    start_demo(session);
    // The write into the last cell scrolled the buffer up one row.
    for (int colour = 0; colour < 16; ++colour) {
        const auto cell = session.cell(1 + colour, 1);
        EXPECT_EQ(cell.text, "#");
        // A PC attribute has three bits of background and a fourth for blinking. Colour 9 thus
        // expects background entry 9 & 7 = 1, foreground entry 15 - 9 = 6, and blinking.
        EXPECT_EQ(cell.background, testing_support::ansi_colour_of_pc[colour & 7]) << colour;
        EXPECT_EQ(cell.foreground, testing_support::ansi_colour_of_pc[15 - colour]) << colour;
        EXPECT_EQ(cell.blink, colour >= 8) << colour;
    }
    EXPECT_TRUE(session.cell(1, 2).blink);
    // The terminal's colour numbers swap the PC's red and blue bits: 11 is the PC's yellow, 14,
    // and 4 is its blue, 1.
    EXPECT_EQ(session.cell(1, 2).foreground, 11);
    EXPECT_EQ(session.cell(1, 2).background, 4);
    const std::string glyphs = "ÄÖÜß │╔═╗ ☺↑↓→← ·○⌂ ";
    // size() counts UTF-8 bytes, not columns, which suits substr() as it cuts by bytes too.
    EXPECT_EQ(session.row_text(3).substr(0, glyphs.size()), glyphs);
    // Written in row 25, the Z stands in row 24 after the scroll.
    EXPECT_EQ(session.cell(80, 24).text, "Z");
    EXPECT_EQ(session.cell(80, 25).background, 4); // the new bottom row, in 0x1B
    EXPECT_TRUE(session.screen().cursor_visible());
    EXPECT_EQ(session.screen().cursor_column(), 5);
    EXPECT_EQ(session.screen().cursor_row(), 6);
    EXPECT_TRUE(session.screen().alternate_screen());
}

TEST(Terminal, AHiddenCursorIsHidden) {
    PtySession session;
    start_demo(session, "hide");
    EXPECT_FALSE(session.screen().cursor_visible());
}

TEST(Terminal, KeysArriveAsPcKeys) {
    PtySession session;
    start_demo(session);
    // In order: Up in its normal form, Down in its application form, PgUp, Ctrl+Left, the letter
    // z, Insert and a mouse report. The last two are expected as xFF.
    session.send("\x1b[A\x1bOB\x1b[5~\x1b[1;5Dz\x1b[2~\x1b[<0;3;4M");
    EXPECT_TRUE(session.wait_for([&] { return session.row_contains(10, "xFF xFF"); })) << session.screen().screen_text();
    // The seven codes take 26 columns; the four blanks after them prove that no sequence left
    // stray bytes behind as further keys.
    EXPECT_EQ(session.row_text(10).substr(0, 30), "x48 x50 x49 x73 7A xFF xFF    ");
}

TEST(Terminal, AnArrowKeySplitByASlowLinkIsNoEscape) {
    PtySession session;
    start_demo(session);
    session.send("\x1b");
    // ESC alone must be held back for at least this long before it counts as a key.
    usleep(30 * 1000);
    session.send("[");
    // Once "[" has followed, even a gap ten times as long must not break the sequence up.
    usleep(300 * 1000);
    session.send("B");
    EXPECT_TRUE(session.wait_for([&] { return session.row_contains(10, "x50"); })) << session.screen().screen_text();
    session.send("\x1b"); // a lone ESC ends the demo after the delay
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(Terminal, HandedBackAfterEveryWayOut) {
    const struct {
        const char* name;
        std::string keys;
        int signal_number;
        int exit_code;
        // With nullptr, the text on the screen is not checked.
        const char* last_words;
    } cases[] = {
        {"normal end", "q", 0, 0, "bye"},
        {"Ctrl+C", "\x03", 0, 255, "^C"},
        {"SIGINT", "", SIGINT, 255, "^C"},
        {"SIGTERM", "", SIGTERM, 128 + SIGTERM, nullptr},
        {"SIGHUP", "", SIGHUP, 128 + SIGHUP, nullptr},
    };
    for (const auto& c : cases) {
        PtySession run;
        start_demo(run);
        EXPECT_FALSE(same_modes(run.tty_modes(), run.initial_tty_modes())) << "raw mode while running";
        EXPECT_EQ(last_private_mode_change(run.output(), alternate_scroll), 'h') << c.name << ": while running";
        if (!c.keys.empty()) run.send(c.keys);
        if (c.signal_number != 0) run.signal(c.signal_number);
        // Waiting comes first: the checks below hold only once the demo has put the terminal back.
        EXPECT_EQ(run.wait_exit(), c.exit_code) << c.name;
        expect_terminal_handed_back(run, run.initial_tty_modes());
        EXPECT_EQ(last_private_mode_change(run.output(), alternate_scroll), 'l') << c.name;
        if (c.last_words != nullptr) {
            EXPECT_TRUE(run.row_contains(1, c.last_words)) << c.name << "\n" << run.screen().screen_text();
        }
        if (c.exit_code == 255) {
            // The check above would also accept "^C^C", so this one makes sure that it was printed
            // once.
            EXPECT_FALSE(run.row_contains(1, "^C^C")) << c.name;
        }
    }
}

namespace {

// What the terminfo entry of a terminal says one of its keys sends; empty when it has none.
std::string terminfo_string(const std::string& terminal, const char* capability) {
    // The shell takes the words after its script as $0 and $1, so both names reach tput as quoted
    // arguments and are not parsed as shell code.
    const auto result =
        testing_support::run_program({"/bin/sh", "-c", "tput -T \"$0\" \"$1\" 2>/dev/null", terminal, capability});
    // An unknown terminal and a missing capability both give "", which is why the caller asks for
    // longname first to tell them apart.
    return result.exit_code == 0 ? result.output : "";
}

// Starts the demo on a terminal of the given type.
void start_demo_as(PtySession& session, const std::vector<std::string>& environment) {
    // env sets the NAME=value words and then becomes the demo, so the exit code the session sees
    // is the demo's own.
    std::vector<std::string> argv{"/usr/bin/env"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.push_back(CONSOLE_FIXTURE);
    session.start(argv);
    ASSERT_TRUE(session.wait_for([&] { return session.row_contains(3, "ÄÖÜß"); })) << session.screen().screen_text();
}

// Sends each key and waits until the demo has echoed them all in row 10.
void expect_keys_echoed(PtySession& session, const std::vector<std::pair<std::string, std::string>>& keys,
                        const std::string& what) {
    std::string expected;
    for (const auto& [bytes, code] : keys) {
        session.send(bytes);
        expected += code + " ";
    }
    // rfind() from position 0 matches at the start of the row only, so the codes must come in the
    // order sent, with none before them. At up to four columns a key, the longest list here, 15
    // keys, takes 60 of the row's 80 columns.
    EXPECT_TRUE(session.wait_for([&] { return session.row_text(10).rfind(expected, 0) == 0; }))
        << what << ": expected " << expected << "\n" << session.row_text(10);
}

} // namespace

// The key strings of each terminal's terminfo entry, as it sends them with the keypad in
// application mode (which terminfo describes); the Debian package ncurses-term has the entries
// that ncurses-base lacks.
TEST(Terminal, EachTerminalsTerminfoKeysArriveAsPcKeys) {
    // The keypad's corners, ka1 to kc3, expect the same codes as Home, PgUp, End and PgDn.
    const std::pair<const char*, const char*> capabilities[] = {
        {"kcuu1", "x48"}, {"kcud1", "x50"}, {"kcub1", "x4B"}, {"kcuf1", "x4D"}, {"khome", "x47"},
        {"kend", "x4F"},  {"kpp", "x49"},   {"knp", "x51"},   {"kLFT5", "x73"}, {"kRIT5", "x74"},
        {"ka1", "x47"},   {"ka3", "x49"},   {"kb2", "x4C"},   {"kc1", "x4F"},   {"kc3", "x51"},
    };
    std::string missing;
    for (const char* terminal :
         {"xterm-256color", "screen", "tmux-256color", "linux", "rxvt-unicode-256color", "st-256color"}) {
        if (terminfo_string(terminal, "longname").empty()) {
            missing += std::string(" ") + terminal;
            continue;
        }
        std::vector<std::pair<std::string, std::string>> keys;
        for (auto [capability, code] : capabilities) {
            const std::string bytes = terminfo_string(terminal, capability);
            if (!bytes.empty()) keys.emplace_back(bytes, code);
        }
        // Keeps the test from passing on an entry that yields few or no keys.
        EXPECT_GE(keys.size(), 8u) << terminal;
        PtySession session;
        start_demo_as(session, {std::string("TERM=") + terminal});
        expect_keys_echoed(session, keys, terminal);
        session.send("q");
        EXPECT_EQ(session.wait_exit(), 0) << terminal;
    }
    // Skipping comes last, so the terminals that do have an entry have been tried by then.
    if (!missing.empty()) GTEST_SKIP() << "no terminfo entry for" << missing << " (Debian: ncurses-term)";
}

// A terminal whose keys send strings that no other does: they are learned from its entry,
// except where the built-in table already gives a string its meaning.
TEST(Terminal, KeysAreLearnedFromTheTerminfoEntry) {
    testing_support::TempDir dir;
    const std::string source = dir.write("blatter-test.ti",
                                         "blatter-test|terminal with unusual key strings,\n"
                                         "\tam, cols#80, lines#25,\n"
                                         "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,\n"
                                         "\tkcuu1=\\E[1z, kcud1=\\E[2z, kcub1=\\E[3z, kcuf1=\\E[4z,\n"
                                         "\tkhome=\\E[5z, kend=\\E[6z, kpp=\\E[7z, knp=\\E[8z,\n"
                                         "\tkLFT5=\\E[9z, kRIT5=\\E[10z, kb2=\\E[11z, ka1=\\EOq,\n");
    // Without -x, tic would drop kLFT5 and kRIT5, which are not standard capability names.
    ASSERT_EQ(testing_support::run_program({"tic", "-x", "-o", dir.path("terminfo"), source}).exit_code, 0);
    PtySession session;
    start_demo_as(session, {"TERM=blatter-test", "TERMINFO=" + dir.path("terminfo")});
    // ESC O q is ka1 in the entry, which would be x47, but the built-in table's x4F wins. ESC [12z
    // is in neither and gives xFF, and ESC [A still works though the entry names another string
    // for Up.
    expect_keys_echoed(session,
                       {{"\x1b[1z", "x48"}, {"\x1b[2z", "x50"}, {"\x1b[3z", "x4B"}, {"\x1b[4z", "x4D"},
                        {"\x1b[5z", "x47"}, {"\x1b[6z", "x4F"}, {"\x1b[7z", "x49"}, {"\x1b[8z", "x51"},
                        {"\x1b[9z", "x73"}, {"\x1b[10z", "x74"}, {"\x1b[11z", "x4C"}, {"\x1bOq", "x4F"},
                        {"\x1b[12z", "xFF"}, {"\x1b[A", "x48"}},
                       "blatter-test");
    session.send("q");
    EXPECT_EQ(session.wait_exit(), 0);
}

// Ctrl+Space sends byte 0; the letters after it stay letters, not Down, PgDn, End, Ctrl+Left.
TEST(Terminal, ByteZeroThenALetterMovesNothing) {
    testing_support::TempDir dir;
    PtySession session;
    ASSERT_TRUE(testing_support::open_viewer(session, dir.write("t.txt", numbered_text(100))));
    // The length is given because the string would otherwise end at its first zero byte. The
    // letters are the scan codes themselves: P is 0x50, which is Down, and M is 0x4D, Right.
    session.send(std::string("\0P\0Q\0O\0s\0M", 10));
    // Nothing is expected to change, so there is no text to wait for; a wrong move gets time to
    // show.
    session.settle(300ms);
    EXPECT_TRUE(session.row_contains(25, "Zl:00001 Sp:001")) << session.row_text(25);
    session.send("\x1b[B");
    EXPECT_TRUE(session.wait_for([&] { return session.row_contains(25, "Zl:00002 Sp:001"); }));
    session.send("\x1b");
    EXPECT_EQ(session.wait_exit(), 0);
}
