// libvterm, an independent terminal emulator, fed with a program's output: what a
// user's terminal would show, cell by cell.
#pragma once
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace testing_support {

struct ScreenCell {
    std::string text; // UTF-8, " " for an empty cell
    int foreground;   // ANSI index 0-15, -1 for the default colour
    int background;
    bool blink;
};

// The ANSI colour index a terminal uses for each of the PC's sixteen colours: the
// two palettes order red and blue the other way round.
constexpr int ansi_colour_of_pc[16] = {
    0,  // black
    4,  // blue
    2,  // green
    6,  // cyan
    1,  // red
    5,  // magenta
    3,  // brown
    7,  // light grey
    8,  // dark grey
    12, // light blue
    10, // light green
    14, // light cyan
    9,  // light red
    13, // light magenta
    11, // yellow
    15, // white
};

class Emulator {
public:
    Emulator(int columns = 80, int rows = 25);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes);
    void resize(int columns, int rows);
    std::string row_text(int row) const; // 1-based, trailing blanks kept
    std::string screen_text() const;
    bool row_contains(int row, const std::string& text) const;
    ScreenCell cell(int column, int row) const;
    bool cursor_visible() const { return cursor_visible_; }
    bool alternate_screen() const { return alternate_screen_; }
    int cursor_column() const;
    int cursor_row() const;
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // libvterm's property callback.
    void set_property(int property, bool value);
    // Whether libvterm changed a cell of the row (1-based) since forget_damage(): every
    // write, erase, scroll and move of cells reports the rows it touched.
    bool row_damaged(int row) const { return damaged_rows_[static_cast<std::size_t>(row - 1)] != 0; }
    void forget_damage();
    // libvterm's damage callback: rows first to last (0-based, last excluded) changed.
    void note_damage(int first, int last);

private:
    int columns_;
    int rows_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursor_visible_ = true;
    bool alternate_screen_ = false;
    std::vector<unsigned char> damaged_rows_;
};

} // namespace testing_support
