// What many tests share: temporary files, sample texts, the program's fixed texts as a
// UTF-8 terminal shows them, and the viewer started on a file.
#pragma once
#include <string>
#include <vector>

#include "child_process.h"
#include "session.h"

namespace testing_support {

// A fresh directory under /tmp, removed with all it holds.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // Writes a file in the directory; its full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // Makes a directory in it (and those above, within it); its full path.
    std::string make_directory(const std::string& name) const;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// The program's banner line with its line end. Inline, so that it is initialised before
// any test file's own constants built from it.
inline const std::string banner = "BLATTER Version 1.2  Kornblum Tools · Brombeerhang 7 · 38531 Quendelhausen\n";

// The two lines of the end screen, and both with their line ends as the program writes them.
inline const std::string end_screen_first_line = "BLATTER ist nun beendet";
inline const std::string end_screen_second_line = "BLATTER Info's mit dem Aufruf: BLATTER /?";
inline const std::string end_screen = end_screen_first_line + "\n" + end_screen_second_line + "\n";

// A text of count lines "Zeile 1" to "Zeile count", with CR LF line ends.
std::string numbered_text(int count);

// The status field as the key bar shows it: "Zl:00001 Sp:001".
std::string status(int top_line, int first_column = 1);

// Runs blatter with the arguments in a pseudo-terminal, its standard output captured:
// once the first page shows, the keys are sent, or with none the terminal is hung up.
// The exit code and what reached standard output, a report or the end screen's lines;
// exit code -1 when the run did not end.
RunResult run_viewer(const std::vector<std::string>& arguments, const std::string& keys = "\x1b");

// Starts blatter on a file and waits for its first page, then forgets the output so far;
// false when the page does not come.
bool open_viewer(PtySession& session, const std::string& path, const std::string& directory = "");

} // namespace testing_support
