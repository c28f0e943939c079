/* The floor for blatter's start-up and keys: the least a program can do to show the
 * same 80x25 screen. It reads the whole file in 64 KiB reads into memory it keeps (a
 * viewer must keep the text), finds its lines by the same rules (CR or CR LF ends a
 * line, Ctrl+Z ends the text, 255 bytes a line, 14999 lines) with one search for the
 * first Ctrl+Z and one for each line's CR, and writes the first frame in one write:
 * alternate screen, scroll region, title bar, 23 rows of text, key bar with the status
 * field. Each batch of keys read gets one write in the plainest cheap form: a scroll
 * and the new rows, one delete-lines for blank rows at the end of a page, DCH/ICH for a
 * step sideways, and the status digits that changed. No cell buffer, no diff, no heap.
 *
 * Bytes outside printable ASCII are shown as '?': the benchmark's files are ASCII.
 * A lone ESC at the end of what was read leaves the alternate screen and ends it, for
 * the instruction counts of a whole run; the terminal's modes are not restored.
 *
 *     cc -O2 -static -o floor floor.c && floor FILE
 */
#define _DEFAULT_SOURCE
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

enum {
    read_size = 64 * 1024,
    file_limit = 16 * 1024 * 1024,
    most_lines = 14999,
    longest_line = 255,
    columns = 80,
    shown_columns = 79,  /* the text's last column; column 80 stays blank */
    first_text_row = 2,
    text_rows = 23,
    last_text_row = first_text_row + text_rows - 1,
    page_step = 22,
    widest_first_column = 160,
    wide_step = 10,
    status_column = 65,
    title_limit = 30,
    title_left = 9,
    title_right = 80,
    freeware_column = 72,
    out_limit = 64 * 1024,
};

#define CSI "\x1b["
static const char enter_screen[] = CSI "?1049h" CSI "m" CSI "2;24r" CSI "H";
static const char erase_below[] = CSI "J";
static const char hide_cursor[] = CSI "?25l";
static const char sgr_bars[] = CSI "30;46m";
static const char sgr_text[] = CSI "96;44m";
static const char sgr_status_on_bar[] = CSI "93m";
static const char sgr_status[] = CSI "93;46m";
static const char reverse_index[] = "\x1bM";
static const char erase_right[] = CSI "K";
static const char leave_screen[] = CSI "?1049l";
static const char maker_label[] = " KORNBLUM TOOLS";
static const char freeware[] = "FREEWARE";
/* ESC, a bar, the four arrows, a bar, Bild with two arrows, a bar, Pos1/Ende: 32 cells. */
static const char key_help[] = " ESC \xe2\x94\x82 \xe2\x86\x91\xe2\x86\x93\xe2\x86\x92\xe2\x86\x90 \xe2\x94\x82 Bild"
                               "\xe2\x86\x91\xe2\x86\x93 \xe2\x94\x82 Pos1/Ende";
enum { key_help_cells = 32 };

static char file[file_limit];
static unsigned line_start[most_lines + 1];
static unsigned char line_length[most_lines + 1];
static int next_line = 1; /* lines loaded plus one */

static char out[out_limit];
static size_t out_length;
enum { colours_unknown, colours_text, colours_status };
static int colours; /* the colours the terminal writes with now */
static int status_cursor; /* the cursor's column on the key bar after a status write, or 0 */

static int top_line = 1, first_column = 1;
static int shown_top_line, shown_first_column;
static int shown_length[text_rows]; /* visible text cells of each row */

static void put(const char *bytes, size_t length) {
    if (out_length + length > out_limit) return;
    memcpy(out + out_length, bytes, length);
    out_length += length;
}

static void puts_(const char *s) { put(s, strlen(s)); }

static void put_number(int value) {
    char digits[12];
    int count = 0;
    do digits[sizeof digits - 1 - count++] = (char)('0' + value % 10);
    while ((value /= 10) > 0);
    put(digits + sizeof digits - count, (size_t)count);
}

static void put_sequence(int value, char final) {
    puts_(CSI);
    if (value != 1) put_number(value);
    put(&final, 1);
}

static void move_to(int row, int column) {
    puts_(CSI);
    put_number(row);
    if (column > 1) {
        put(";", 1);
        put_number(column);
    }
    put("H", 1);
}

static void flush(void) {
    size_t done = 0;
    while (done < out_length) {
        ssize_t n = write(STDOUT_FILENO, out + done, out_length - done);
        if (n <= 0) break;
        done += (size_t)n;
    }
    out_length = 0;
}

static void text_colours(void) {
    status_cursor = 0;
    if (colours != colours_text) puts_(sgr_text);
    colours = colours_text;
}

/* Blanks worth it as erase-and-skip, in the current colours. */
static void put_blanks(int count) {
    if (count > 8) {
        put_sequence(count, 'X');
        put_sequence(count, 'C');
    } else {
        put("        ", (size_t)count);
    }
}

/* A bar's cells, inner runs of blanks as put_blanks. */
static void put_cells(const char *cells, int count) {
    int i = 0;
    while (i < count) {
        int run = 0;
        while (i + run < count && cells[i + run] == ' ') ++run;
        if (run > 0 && i + run < count) put_blanks(run);
        else put(cells + i, (size_t)(run > 0 ? run : 1));
        i += run > 0 ? run : 1;
    }
}

static void load(const char *name) {
    int fd = open(name, O_RDONLY);
    if (fd < 0) _exit(1);
    size_t length = 0;
    for (;;) {
        size_t room = file_limit - length < read_size ? file_limit - length : read_size;
        ssize_t n = room > 0 ? read(fd, file + length, room) : 0;
        if (n <= 0) break;
        length += (size_t)n;
    }
    close(fd);
    /* The text ends at the first Ctrl+Z; then each line is found with one search for its CR. */
    const char *eot = memchr(file, 0x1A, length);
    if (eot) length = (size_t)(eot - file);
    size_t at = 0;
    while (next_line <= most_lines && at < length) {
        const char *cr = memchr(file + at, '\r', length - at);
        size_t end = cr ? (size_t)(cr - file) : length;
        line_start[next_line] = (unsigned)at;
        line_length[next_line] = (unsigned char)(end - at > longest_line ? longest_line : end - at);
        ++next_line;
        at = end;
        if (at < length) {
            ++at;
            if (at < length && file[at] == '\n') ++at;
        }
    }
}

/* The visible cells of line n from the first shown column. */
static int visible(int n, const char **cells) {
    if (n < 1 || n >= next_line || line_length[n] < first_column) return 0;
    if (cells) *cells = file + line_start[n] + first_column - 1;
    int count = line_length[n] - first_column + 1;
    return count > shown_columns ? shown_columns : count;
}

static void put_text(const char *cells, int count) {
    for (int i = 0; i < count; ++i) {
        unsigned char c = (unsigned char)cells[i];
        char shown = c >= 0x20 && c < 0x7F ? (char)c : '?';
        put(&shown, 1);
    }
}

/* Writes the row's text from the cursor at its column 1; erases what was longer. */
static void row_text(int row, int erase) {
    const char *cells = 0;
    int count = visible(top_line + row - first_text_row, &cells);
    put_text(cells, count);
    if (erase && count < shown_length[row - first_text_row]) puts_(erase_right);
    shown_length[row - first_text_row] = count;
}

static void full_path(const char *name, char *path) {
    path[0] = 0;
    if (name[0] != '/') {
        if (!getcwd(path, PATH_MAX)) path[0] = 0;
        strcat(path, "/");
    }
    strncat(path, name, PATH_MAX);
}

static void title_bar(const char *name) {
    char path[2 * PATH_MAX + 2], shown[title_limit + 1], cells[columns];
    full_path(name, path);
    size_t length = strlen(path);
    if (length > title_limit) {
        size_t tail = title_limit - 1 - 4;
        strcpy(shown, "/...");
        strcat(shown, path + length - tail);
    } else {
        strcpy(shown, path);
    }
    length = strlen(shown);
    int width = title_right - title_left - 2;
    if ((int)length >= width) length = (size_t)(width - 1);
    memset(cells, ' ', sizeof cells);
    memcpy(cells, maker_label, sizeof maker_label - 1);
    memcpy(cells + title_left + (width - (int)length + 1) / 2 - 1, shown, length);
    memcpy(cells + freeware_column - 1, freeware, sizeof freeware - 1);
    puts_(sgr_bars);
    put_cells(cells, columns);
}

/* Zl:nnnnn Sp:nnn, or only the part from the first to the last digit that changed. */
static void status(int whole) {
    static char shown[16];
    char now[16];
    now[0] = 'Z', now[1] = 'l', now[2] = ':';
    for (int i = 0, v = top_line; i < 5; ++i, v /= 10) now[7 - i] = (char)('0' + v % 10);
    memcpy(now + 8, " Sp:", 4);
    for (int i = 0, v = first_column; i < 3; ++i, v /= 10) now[14 - i] = (char)('0' + v % 10);
    now[15] = 0;
    if (whole) {
        puts_(sgr_status_on_bar);
        put(now, 15);
        put(" ", 1);
    } else {
        int from = 0, to = 14;
        while (from < 15 && now[from] == shown[from]) ++from;
        while (to > from && now[to] == shown[to]) --to;
        if (from < 15) {
            int column = status_column + from;
            if (status_cursor == column) {
                /* there already */
            } else if (status_cursor > column && status_cursor - column <= 3) {
                put("\b\b\b", (size_t)(status_cursor - column));
            } else if (status_cursor > 0) {
                put_sequence(column, 'G');
            } else {
                move_to(25, column);
            }
            status_cursor = status_column + to + 1;
            if (colours != colours_status) puts_(sgr_status);
            put(now + from, (size_t)(to - from + 1));
        }
    }
    memcpy(shown, now, sizeof shown);
    colours = colours_status;
}

static void first_frame(const char *name) {
    /* The screen cleared in the text's colours: the rows need no erase of their own. */
    puts_(enter_screen);
    text_colours();
    puts_(erase_below);
    title_bar(name);
    colours = colours_unknown;
    puts_("\r\n");
    text_colours();
    for (int row = first_text_row; row <= last_text_row; ++row) {
        row_text(row, 0);
        if (row < last_text_row) puts_("\r\n");
    }
    move_to(25, 1);
    puts_(sgr_bars);
    put(key_help, sizeof key_help - 1);
    put_blanks(status_column - 1 - key_help_cells);
    status(1);
    puts_(hide_cursor);
    flush();
    shown_top_line = top_line;
    shown_first_column = first_column;
}

/* Every row again; blank rows at the page's end go with one delete-lines. */
static void repaint(void) {
    text_colours();
    int last = last_text_row;
    while (last >= first_text_row && visible(top_line + last - first_text_row, 0) == 0) --last;
    move_to(first_text_row, 1);
    for (int row = first_text_row; row <= last; ++row) {
        row_text(row, 1);
        if (row < last) puts_("\r\n");
    }
    int blank_from = last + 1, any_shown = 0;
    for (int row = blank_from; row <= last_text_row; ++row) any_shown |= shown_length[row - first_text_row] > 0;
    if (blank_from <= last_text_row && any_shown) {
        if (last >= first_text_row) puts_("\r\n");
        put_sequence(last_text_row - blank_from + 1, 'M');
        for (int row = blank_from; row <= last_text_row; ++row) shown_length[row - first_text_row] = 0;
    }
}

static void scroll(int lines) {
    text_colours();
    int count = lines > 0 ? lines : -lines;
    if (lines > 0) {
        memmove(shown_length, shown_length + count, sizeof(int) * (size_t)(text_rows - count));
        if (count == 1) {
            move_to(last_text_row, 1);
            put("\n", 1);
        } else {
            put_sequence(count, 'S');
            move_to(last_text_row - count + 1, 1);
        }
    } else {
        memmove(shown_length + count, shown_length, sizeof(int) * (size_t)(text_rows - count));
        move_to(first_text_row, 1);
        if (count == 1) puts_(reverse_index);
        else put_sequence(count, 'T');
    }
    int from = lines > 0 ? last_text_row - count + 1 : first_text_row;
    for (int row = from; row < from + count; ++row) {
        shown_length[row - first_text_row] = 0;
        row_text(row, 0);
        if (row < from + count - 1) puts_("\r\n");
    }
}

/* Puts the cursor at column 1 of the row, from where the last row left it. */
static void go_to_row(int row, int cursor_row, int at_column_1) {
    if (cursor_row > 0 && row > cursor_row && row - cursor_row <= 3) {
        if (!at_column_1) put("\r", 1);
        put("\n\n\n", (size_t)(row - cursor_row));
    } else {
        move_to(row, 1);
    }
}

/* Columns moved by DCH or ICH at column 1, the cells that come in written. */
static void sideways(int step) {
    int count = step > 0 ? step : -step, cursor_row = 0, at_column_1 = 0;
    for (int row = first_text_row; row <= last_text_row; ++row) {
        const char *cells = 0;
        int now = visible(top_line + row - first_text_row, &cells);
        int before = shown_length[row - first_text_row];
        shown_length[row - first_text_row] = now;
        if (now == 0 && before == 0) continue;
        text_colours();
        go_to_row(row, cursor_row, at_column_1);
        cursor_row = row, at_column_1 = 1;
        if (step > 0) {
            put_sequence(count, 'P');
            int kept = before > count ? before - count : 0;
            if (now > kept) {
                put_sequence(kept + 1, 'G');
                put_text(cells + kept, now - kept);
                at_column_1 = 0;
            }
        } else {
            put_sequence(count, '@');
            const int incoming = now < count ? now : count;
            put_text(cells, incoming);
            at_column_1 = incoming == 0;
            if (before + count > shown_columns) { /* the last cell was pushed into the blank margin */
                put_sequence(columns - 1 - incoming, 'C');
                put(" ", 1);
                at_column_1 = 0;
            }
        }
    }
}

static void apply_key(char key) {
    switch (key) {
    case 'H': top_line = 1, first_column = 1; break;
    case 'A': if (top_line > 1) --top_line; break;
    case '5': top_line = top_line > page_step ? top_line - page_step : 1; break;
    case 'B': if (top_line + page_step < next_line) ++top_line; break;
    case '6': top_line = top_line + page_step <= next_line ? top_line + page_step : next_line - 1; break;
    case 'F': top_line = next_line - 1; break;
    case 'D': if (first_column < widest_first_column) ++first_column; break;
    case 'C': if (first_column > 1) --first_column; break;
    case 'd': first_column = first_column + wide_step < widest_first_column ? first_column + wide_step : widest_first_column; break;
    case 'c': first_column = first_column - wide_step > 1 ? first_column - wide_step : 1; break;
    }
    if (top_line < 1) top_line = 1;
}

/* ESC O x, ESC [ x, ESC [ n ~ and ESC [ 1 ; 5 x; returns the bytes used, 0 when incomplete. */
static size_t decode(const char *bytes, size_t length, char *key) {
    *key = 0;
    if (bytes[0] != 0x1b) return 1;
    if (length < 3) return 0;
    if (bytes[1] == 'O') return *key = bytes[2], 3;
    if (bytes[1] != '[') return 1;
    size_t end = 2;
    while (end < length && (bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9'))) ++end;
    if (end == length) return 0;
    if (bytes[end] == '~') *key = bytes[2] == '1' || bytes[2] == '7' ? 'H' : bytes[2] == '4' || bytes[2] == '8' ? 'F' : bytes[2];
    else if (end > 2 && bytes[end - 1] == '5') *key = (char)(bytes[end] == 'D' ? 'd' : bytes[end] == 'C' ? 'c' : 0);
    else *key = bytes[end];
    return end + 1;
}

/* Whether no row shows text now, and none did before. */
static int blank_page(void) {
    for (int row = 0; row < text_rows; ++row)
        if (shown_length[row] > 0 || visible(top_line + row, 0) > 0) return 0;
    return 1;
}

static void update(void) {
    if (top_line == shown_top_line && first_column == shown_first_column) return;
    int lines = top_line - shown_top_line, step = first_column - shown_first_column;
    if (blank_page()) {
        /* only the status changes */
    } else if (step == 0 && lines != 0 && lines < text_rows && lines > -text_rows) scroll(lines);
    else if (lines == 0 && step < shown_columns && step > -shown_columns) sideways(step);
    else repaint();
    status(0);
    flush();
    shown_top_line = top_line;
    shown_first_column = first_column;
}

int main(int argc, char **argv) {
    if (argc != 2) return 1;
    load(argv[1]);
    struct termios modes;
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        cfmakeraw(&modes);
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    first_frame(argv[1]);
    char input[4096];
    size_t kept = 0;
    for (;;) {
        ssize_t n = read(STDIN_FILENO, input + kept, sizeof input - kept);
        if (n <= 0) return 0;
        size_t length = kept + (size_t)n, at = 0;
        while (at < length) {
            char key;
            size_t used = decode(input + at, length - at, &key);
            if (used == 0) break;
            if (key) apply_key(key);
            at += used;
        }
        kept = length - at;
        memmove(input, input + at, kept);
        if (kept == 1 && input[0] == 0x1b) {
            puts_(leave_screen);
            flush();
            return 0;
        }
        update();
    }
}
