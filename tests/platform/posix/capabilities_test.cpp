// The capability profile read from real terminfo entries, and from a few compiled here
// for what no installed entry has. terminfo is read once per process, so each entry
// is read in a child of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "fixtures.h"
#include "platform/posix/capabilities.h"

namespace capabilities = platform::posix::capabilities;
using testing_support::TempDir;

namespace {

// A terminfo string as infocmp spells it: \E for ESC, ^X for the other controls, \s for a blank.
std::string spelled(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x1b) out += "\\E";
        else if (byte < 0x20) out += std::string("^") + static_cast<char>(byte + 64);
        else if (byte == ' ') out += "\\s";
        else if (byte == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

// The profile as words, one for each property that differs from an empty profile, so that
// a row names only what its terminal has: the capabilities of the profile's tables by their
// terminfo names, and what the profile makes of several capabilities or of the entry's name.
std::vector<std::string> properties(const capabilities::Profile& p) {
    std::vector<std::string> words;
    for (const auto& c : capabilities::flag_capabilities)
        if (p.*c.member) words.emplace_back(c.name);
    for (const auto& c : capabilities::text_capabilities)
        if (!(p.*c.member).empty()) words.push_back(std::string(c.name) + "=" + spelled((p.*c.member).view()));
    auto flag = [&](const char* name, bool value) {
        if (value) words.emplace_back(name);
    };
    flag("xenl", p.wrap_pending_at_margin);
    flag("wraps-at-once", p.wraps_at_once);
    flag("il/dl-spare-last-row", p.insert_delete_lines_spare_last_row);
    flag("lf-down", p.line_feed_moves_down);
    flag("alternate-scroll", p.alternate_scroll);
    switch (p.colours) {
    case capabilities::Colours::none: break;
    case capabilities::Colours::bold_bright: words.emplace_back("colours=bold-bright"); break;
    case capabilities::Colours::sixteen: words.emplace_back("colours=sixteen"); break;
    }
    if (!p.cursor_address_format.empty()) words.push_back("own-cup=" + spelled(p.cursor_address_format.view()));
    return words;
}

std::vector<std::string> split(const std::string& words) {
    std::vector<std::string> out;
    std::istringstream in(words);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// What one list has and the other lacks, for the failure message.
std::string difference(std::vector<std::string> expected, std::vector<std::string> actual) {
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    std::string out;
    for (const auto& w : missing) out += " -" + w;
    for (const auto& w : extra) out += " +" + w;
    return out;
}

// The profile of the entry TERM names, read in a child: only the given terminfo
// directory ("" for the system's), no TERMINFO_DIRS, no ~/.terminfo.
std::vector<std::string> profile_of(const char* term, const std::string& terminfo_dir, const std::string& home) {
    const auto result = testing_support::run_in_child([&] {
        ::unsetenv("TERMINFO_DIRS");
        if (terminfo_dir.empty()) ::unsetenv("TERMINFO");
        else ::setenv("TERMINFO", terminfo_dir.c_str(), 1);
        ::setenv("HOME", home.c_str(), 1);
        if (term != nullptr) ::setenv("TERM", term, 1);
        else ::unsetenv("TERM");
        std::string words;
        for (const auto& word : properties(capabilities::from_terminfo())) words += word + " ";
        if (::write(STDOUT_FILENO, words.data(), words.size()) != static_cast<ssize_t>(words.size())) ::_exit(1);
    });
    EXPECT_EQ(result.exit_code, 0) << term;
    return split(result.output);
}

// Entries no installed terminal has, in terminfo's source form, compiled with tic.
constexpr const char* compiled_entries = R"(
hvp-padded|cursor addressing by HVP with padding; the rest of an xterm's screen,
	am, xenl, colors#16, cols#80, lines#25,
	cup=\E[%i%p1%d;%p2%df$<5>, csr=\E[%i%p1%d;%p2%dr, el=\E[K$<3>, ed=\E[J,
	ind=\n, ri=\EM$<2/>, setaf=\E[3%p1%dm, setab=\E[4%p1%dm, sgr0=\E[0m,
	civis=\E[?25l$<1>, cnorm=\E[?25h,
other-forms|the same operations in forms other than the ANSI ones,
	am, colors#8,
	cup=\E=%p1%' '%+%c%p2%' '%+%c, hpa=\E[%p1%dG, vpa=\E[%p1%d;1H,
	cuf=\E[%p1%dX, cub=\E[%p1%dD\E[K, el=\E[0K, ed=\E[2J,
	csr=\E[%p1%d;%p2%dr, indn=\E[%p1%dS, il=\E[%p1%dL,
	ind=\ED, ri=\EM, cud1=\E[B, ich=\E[%p1%d@,
	setaf=\E[3%p1%dm, sgr0=\E[0;10m,
)";

struct Case {
    const char* term; // nullptr: TERM unset
    bool compiled;    // one of compiled_entries
    const char* expected;
};

const char* const built_in_xterm = "bce xenl colours=sixteen cup hpa vpa cuf cub ech el ed csr indn rin il dl ind ri lf-down "
                                   "ich dch smcup=\\E[?1049h rmcup=\\E[?1049l civis=\\E[?25l cnorm=\\E[?25h sgr0=\\E[m";

const Case cases[] = {
    // xterm's kin by its XM: alternate scroll.
    {"xterm-256color", false,
     "alternate-scroll bce xenl colours=sixteen cup hpa vpa cuf cub ech el ed csr indn rin il dl ind ri lf-down ich dch "
     "smcup=\\E[?1049h\\E[22;0;0t rmcup=\\E[?1049l\\E[23;0;0t civis=\\E[?25l cnorm=\\E[?12l\\E[?25h sgr0=\\E[m "
     "smir=\\E[4h rmir=\\E[4l ich1=\\E[1@"},
    // 8 colours in the entry, but the family takes SGR 90-97.
    {"xterm", false,
     "alternate-scroll bce xenl colours=sixteen cup hpa vpa cuf cub ech el ed csr indn rin il dl ind ri lf-down ich dch "
     "smcup=\\E[?1049h\\E[22;0;0t rmcup=\\E[?1049l\\E[23;0;0t civis=\\E[?25l cnorm=\\E[?12l\\E[?25h sgr0=\\E[m "
     "smir=\\E[4h rmir=\\E[4l ich1=\\E[1@"},
    // No bce and no ECH; the entry's resets carry a charset shift (^O) that the plain reset leaves out.
    {"screen", false,
     "xenl colours=sixteen cup hpa vpa cuf cub el ed csr indn rin il dl ind ri lf-down ich dch "
     "smcup=\\E[?1049h rmcup=\\E[?1049l civis=\\E[?25l cnorm=\\E[34h\\E[?25h sgr0=\\E[m "
     "smir=\\E[4h rmir=\\E[4l ich1=\\E[1@"},
    {"tmux-256color", false,
     "xenl colours=sixteen cup hpa vpa cuf cub el ed csr indn rin il dl ind ri lf-down ich dch "
     "smcup=\\E[?1049h rmcup=\\E[?1049l civis=\\E[?25l cnorm=\\E[34h\\E[?25h sgr0=\\E[m "
     "smir=\\E[4h rmir=\\E[4l ich1=\\E[1@"},
    // No SU/SD, no alternate screen; bright is bold; IL/DL leave the region's last row.
    {"linux", false,
     "bce xenl colours=bold-bright cup hpa vpa cuf cub ech el ed csr il dl il/dl-spare-last-row ind ri lf-down "
     "ich dch civis=\\E[?25l\\E[?1c cnorm=\\E[?25h\\E[?0c sgr0=\\E[m smir=\\E[4h rmir=\\E[4l ich1=\\E[@"},
    // Padding ($<5>) does not keep a string from being the ANSI form. No civis or cnorm.
    {"vt100", false, "xenl cup cuf cub el ed csr ind ri lf-down sgr0=\\E[m"},
    // ind is ESC D, not a line feed: no scrolling by single line feeds and reverse indexes.
    {"vt220", false,
     "xenl cup cuf cub ech el ed csr il dl lf-down ich dch civis=\\E[?25l cnorm=\\E[?25h sgr0=\\E[m "
     "smir=\\E[4h rmir=\\E[4l ich1=\\E[1@"},
    // am without xenl; no scroll region; a reset of its own; no insert mode, but ICH filled in with 1.
    {"ansi", false, "wraps-at-once colours=bold-bright cup hpa vpa cuf cub ech el ed indn rin il dl lf-down ich dch "
                    "sgr0=\\E[0;10m ich1=\\E[1@"},
    // No cursor addressing at all: the viewer refuses such a terminal.
    {"dumb", false, "wraps-at-once lf-down sgr0=\\E[m"},
    // Without an entry, an xterm.
    {"no-such-terminal", false, built_in_xterm},
    {nullptr, false, built_in_xterm},
    // The terminal's own cursor addressing, kept without its padding, as is every string.
    {"hvp-padded", true,
     "xenl colours=sixteen el ed csr ind ri lf-down own-cup=\\E[%i%p1%d;%p2%df civis=\\E[?25l cnorm=\\E[?25h "
     "sgr0=\\E[0m"},
    // None of these is the ANSI form: another final byte, no %i, bytes added, another
    // parameter, half of a pair (SU without SD, IL without DL, ICH without DCH).
    {"other-forms", true,
     "wraps-at-once colours=bold-bright own-cup=\\E=%p1%'\\s'%+%c%p2%'\\s'%+%c sgr0=\\E[0;10m ich1=\\E[1@"},
};

std::string name_of(const Case& c) { return c.term != nullptr ? c.term : "(TERM unset)"; }

} // namespace

TEST(Capabilities, FromTerminfoEntries) {
    TempDir dir;
    const std::string source = dir.write("entries.src", compiled_entries);
    const std::string compiled = dir.make_directory("terminfo");
    const auto tic = testing_support::run_program({"tic", "-o", compiled, source});
    ASSERT_EQ(tic.exit_code, 0) << "tic could not compile the test's entries";
    const std::string home = dir.make_directory("home");
    for (const Case& c : cases) {
        const auto actual = profile_of(c.term, c.compiled ? compiled : "", home);
        const auto expected = split(c.expected);
        EXPECT_TRUE(difference(expected, actual).empty())
            << name_of(c) << ": want -, have +:" << difference(expected, actual);
    }
}
