#!/usr/bin/env python3
"""The viewer on the real Linux virtual console, in QEMU.

Boots the kernel with an initramfs that holds busybox, the viewer, the `linux` terminfo
entry, the test files and vtctl; starts the viewer on tty1 with TERM=linux; types each
key through the QEMU monitor's sendkey (real scancodes through the kernel's keyboard
driver) or pushes a burst of bytes with TIOCSTI; and compares every cell of the screen,
read back from /dev/vcsa1 and /dev/vcsu1, with the screen this file expects.

    console_test.py --program BLATTER --vtctl VTCTL --work DIR [--framebuffer]
"""

import argparse
import codecs
import glob
import gzip
import os
import re
import select
import shutil
import socket
import subprocess
import sys
import time

# ---------------------------------------------------------------------------------------
# The test files.

LINE_END = b"\r\n"
LONG_PATH = "/srv/texte/beispiele/lange-datei-cp437.txt"  # longer than the title's 30
SHORT_PATH = "/t/kurz.txt"

BOX_TOP = b"\xc9" + b"\xcd" * 30 + b"\xbb"  # double-lined box
BOX_SIDE = b"\xba"
BOX_BOTTOM = b"\xc8" + b"\xcd" * 30 + b"\xbc"
SINGLE = b"\xda\xc4\xc2\xc4\xbf \xb3 \xc3\xc4\xc5\xc4\xb4 \xc0\xc4\xc1\xc4\xd9 \xb0\xb1\xb2\xdb\xdc\xdf"
UMLAUTE = b"Gr\x81\xe1e aus K\x94ln: \x8epfel, \x99l, \x9abung, \x84, \x94, \x81, \xe1"


def ruler(number, length):
    """A line whose every column tells where it is: digits, with a mark each tenth."""
    text = bytearray(b"%03d:" % number)
    while len(text) < length:
        column = len(text) + 1
        text += b"\xb3" if column % 10 == 0 else b"0123456789"[column % 10 : column % 10 + 1]
    return bytes(text[:length])


def long_text():
    """300 lines: box drawing, umlauts, every byte a line can hold, lines of 161 to 300 bytes."""
    lines = []
    for number in range(1, 301):
        if number == 1:
            line = BOX_TOP
        elif number == 2:
            line = BOX_SIDE + b" Zeile 002: Rahmen \xfa Kasten" + b" " * 4 + BOX_SIDE
        elif number == 3:
            line = BOX_BOTTOM
        elif number in (10, 11, 12, 13):
            # Every byte but CR and Ctrl+Z, which end the line and the text; LF alone does not.
            first = (number - 10) * 64
            line = b"%03d:" % number + bytes(b for b in range(first, first + 64) if b not in (0x0D, 0x1A))
        elif number % 7 == 0:
            line = ruler(number, 160 + number % 96)  # 161 to 255 bytes
        elif number == 150:
            line = ruler(number, 300)  # the loader keeps 255
        elif number % 5 == 0:
            line = b"%03d: " % number + UMLAUTE
        elif number % 3 == 0:
            line = b"%03d: " % number + SINGLE
        else:
            line = b"%03d: Zeile %d mit Text\tund Tab" % (number, number)
        lines.append(line)
    return LINE_END.join(lines) + LINE_END


def short_text():
    """44 lines, a lone LF and a Ctrl+Z after the last."""
    lines = [b"Zeile %02d: K\x81rzere Datei \x84\x94\x81 \xc4\xc4\xb4" % n for n in range(1, 45)]
    lines[5] = b"Zeile 06: ein LF\nbleibt in der Zeile"
    return LINE_END.join(lines) + LINE_END + b"\x1aNach Strg+Z: nicht mehr Text" + LINE_END


# ---------------------------------------------------------------------------------------
# The expected screen: the test's own reading of the file and drawing of the frame.

MAX_LINE = 255
MAX_LINES = 14999
PAGE_ROWS = 22
LAST_COLUMN = 160
COLUMNS, ROWS = 80, 25
FRAMEBUFFER_SIZE = (128, 48)  # vga=791: 1024x768 in the 8x16 font
SCREEN, BARS, TEXT, STATUS, NORMAL = 0x1F, 0x30, 0x1B, 0x3E, 0x07
# The console erases in normal intensity: a blank it erased in the text's colours reads 0x13.
ERASED_TEXT = 0x13

LABEL = b" KORNBLUM TOOLS"
FREEWARE = b"FREEWARE"
KEY_HELP = b" ESC \xb3 \x18\x19\x1a\x1b \xb3 Bild\x18\x19 \xb3 Pos1/Ende"
END_LINES = [b"BLATTER ist nun beendet", b"BLATTER Info's mit dem Aufruf: BLATTER /?"]

# The PC's glyphs for the control bytes; 0x80 to 0xFF from Python's own cp437 codec.
LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def code_point(byte):
    if byte < 0x20:
        return ord(LOW_GLYPHS[byte])
    if byte == 0x7F:
        return 0x2302
    return ord(codecs.decode(bytes([byte]), "cp437"))


def read_lines(data):
    """CR LF and a lone CR end a line, a lone LF does not, Ctrl+Z ends the text."""
    data = data.split(b"\x1a", 1)[0]
    lines = re.split(b"\r\n|\r", data)
    if lines and lines[-1] == b"":
        lines.pop()
    return [line[:MAX_LINE] for line in lines[:MAX_LINES]]


def title(path):
    if len(path) > 30:
        path = "/..." + path[-25:]
    return path.encode()


class Screen:
    """Cells of (glyph byte, attribute, code point), rows of `columns` cells."""

    def __init__(self, columns, rows, attribute):
        self.columns, self.rows = columns, rows
        self.cells = [[(0x20, attribute, 0x20) for _ in range(columns)] for _ in range(rows)]

    def fill(self, row, first, last, attribute):
        for column in range(first, last + 1):
            self.cells[row - 1][column - 1] = (0x20, attribute, 0x20)

    def write(self, row, column, text, attribute):
        for i, byte in enumerate(text):
            if column + i <= COLUMNS:
                glyph = 0x20 if byte == 0 else byte
                self.cells[row - 1][column + i - 1] = (glyph, attribute, code_point(glyph))


def viewer_screen(lines, path, top, first_column, columns, rows):
    screen = Screen(columns, rows, NORMAL)
    screen.fill(1, 1, COLUMNS, BARS)
    screen.write(1, 1, LABEL, BARS)
    name = title(path)
    screen.write(1, 9 + (69 - len(name) + 1) // 2, name, BARS)
    screen.write(1, 72, FREEWARE, BARS)
    for row in range(2, 25):
        screen.fill(row, 1, COLUMNS, TEXT)
        number = top + row - 2
        if 1 <= number <= len(lines):
            screen.write(row, 1, lines[number - 1][first_column - 1 : first_column - 1 + 79], TEXT)
    screen.fill(25, 1, COLUMNS, BARS)
    screen.write(25, 1, KEY_HELP, BARS)
    screen.fill(25, 65, COLUMNS, STATUS)
    screen.write(25, 65, b"Zl:%05d Sp:%03d" % (top, first_column), STATUS)
    return screen


def text_screen(text_lines, columns, rows):
    screen = Screen(columns, rows, NORMAL)
    for row, text in enumerate(text_lines, 1):
        screen.write(row, 1, text, NORMAL)
    return screen


# ---------------------------------------------------------------------------------------
# The keys: QEMU's name for the key, the bytes the console sends for it, and its effect.

UP, DOWN, LEFT, RIGHT = b"\x1b[A", b"\x1b[B", b"\x1b[D", b"\x1b[C"
HOME, END, PGUP, PGDN = b"\x1b[1~", b"\x1b[4~", b"\x1b[5~", b"\x1b[6~"


class Position:
    def __init__(self, lines):
        self.count = len(lines)
        self.top, self.column = 1, 1

    def apply(self, effect):
        next_line = self.count + 1
        if effect == "home":
            self.top, self.column = 1, 1
        elif effect == "up" and self.top > 1:
            self.top -= 1
        elif effect == "pgup":
            self.top = self.top - PAGE_ROWS if self.top > PAGE_ROWS else 1
        elif effect == "down" and self.top + PAGE_ROWS < next_line:
            self.top += 1
        elif effect == "pgdn":
            self.top = self.top + PAGE_ROWS if self.top + PAGE_ROWS <= next_line else next_line - 1
        elif effect == "end":
            self.top = next_line - 1
        elif effect == "left" and self.column < LAST_COLUMN:
            self.column += 1
        elif effect == "right" and self.column > 1:
            self.column -= 1
        elif effect == "ctrl-left":
            self.column = min(self.column + 10, LAST_COLUMN)
        elif effect == "ctrl-right":
            self.column = max(self.column - 10, 1)


# sendkey name: (bytes the console sends, effect)
KEYS = {
    "up": (UP, "up"), "down": (DOWN, "down"), "left": (LEFT, "left"), "right": (RIGHT, "right"),
    "home": (HOME, "home"), "end": (END, "end"), "pgup": (PGUP, "pgup"), "pgdn": (PGDN, "pgdn"),
    # Ctrl with Left and Right, with either Ctrl key: the console sends Left and Right,
    # the viewer asks the console's shift state.
    "ctrl-left": (LEFT, "ctrl-left"), "ctrl_r-left": (LEFT, "ctrl-left"),
    "ctrl-right": (RIGHT, "ctrl-right"), "ctrl_r-right": (RIGHT, "ctrl-right"),
    # Ctrl with another cursor key does nothing; Shift changes none.
    "ctrl-up": (UP, None), "ctrl_r-pgdn": (PGDN, None), "shift-down": (DOWN, "down"),
    # The keypad without NumLock: the cursor keys, and its centre, which does nothing.
    "kp_8": (UP, "up"), "kp_2": (DOWN, "down"), "kp_4": (LEFT, "left"), "kp_6": (RIGHT, "right"),
    "kp_7": (HOME, "home"), "kp_1": (END, "end"), "kp_9": (PGUP, "pgup"), "kp_3": (PGDN, "pgdn"),
    "kp_5": (b"\x1b[G", None),
}
BYTES = {UP: "up", DOWN: "down", LEFT: "left", RIGHT: "right", HOME: "home", END: "end", PGUP: "pgup", PGDN: "pgdn"}

# A step is a sendkey name, or ("burst", [byte strings]) pushed at once with TIOCSTI.
LONG_STEPS = [
    "down", "up", "up", "pgdn", "pgdn", "pgdn", "pgup", "end",  # End from a full page at line 45
    "up", "down", "pgup", "down", "down", "down",  # Down stops at line 279
    "home", "left", "right", "right",
    "ctrl-left", "ctrl_r-left", "ctrl-right", "ctrl_r-right", "ctrl-right",
    ("burst", [PGDN, PGDN, DOWN] + [LEFT] * 150),  # line 46, column 151
    "ctrl-left", "ctrl_r-left", "left", "ctrl_r-right", "right", "right",  # 160 at most
    "end", "pgup", "pgup", "home",
    "ctrl-up", "ctrl_r-pgdn", "shift-down", "kp_5",
    "kp_3", "kp_2", "kp_8", "kp_4", "kp_6", "kp_9", "kp_1", "kp_7",
    "pgdn", "ctrl-left", "end",  # End from a full page, sideways
]
SHORT_STEPS = [
    "home", "down", "end",  # row 3 must be blank
    "home", "pgdn", "pgdn", "pgdn",  # 23, the all-blank page at 45, then 44
    "pgup", "up", "ctrl-left", "end", "right",
]
CASES = [
    # name, path, text, steps, how it ends
    ("long", LONG_PATH, long_text(), LONG_STEPS, "esc"),
    ("short", SHORT_PATH, short_text(), SHORT_STEPS, "ctrl-c"),
]

# ---------------------------------------------------------------------------------------
# The machine.


class Machine:
    def __init__(self, kernel, initrd, work, framebuffer, log):
        self.work, self.log = work, log
        self.monitor_path = os.path.join(work, "monitor.sock")
        self.accelerator = None
        self.notes = []
        append = "console=ttyS0 loglevel=3 panic=-1" + (" vga=791" if framebuffer else "")
        self.command = ["qemu-system-x86_64", "-display", "none", "-no-reboot", "-m", "256",
                        "-nic", "none", "-kernel", kernel, "-initrd", initrd, "-append", append,
                        "-serial", "stdio", "-monitor", "unix:%s,server=on,wait=off" % self.monitor_path]
        self.buffer = b""

    def boot(self, accelerator, limit):
        if os.path.exists(self.monitor_path):
            os.unlink(self.monitor_path)
        self.process = subprocess.Popen(self.command + ["-accel", accelerator], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.log)
        self.buffer = b""
        started = time.monotonic()
        ready = self.wait_for("@@READY", limit)
        if ready is None:
            self.stop()
            return None
        self.accelerator = accelerator if not self.notes else "%s (%s)" % (accelerator, "; ".join(self.notes))
        deadline = time.monotonic() + 10
        while True:
            try:
                self.monitor = socket.socket(socket.AF_UNIX)
                self.monitor.connect(self.monitor_path)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.monitor_answer()
        return time.monotonic() - started, ready

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()

    def read_line(self, deadline):
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None and not self.buffer:
                return None
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 65536)
                if not chunk:
                    if not self.buffer:
                        return None
                    self.buffer += b"\n"
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        text = line.rstrip(b"\r").decode("latin-1")
        if not text.startswith("@@SNAP"):
            self.log.write((text + "\n").encode())
        return text

    def wait_for(self, prefix, limit):
        deadline = time.monotonic() + limit
        while True:
            line = self.read_line(deadline)
            if line is None:
                return None
            if line.startswith(prefix):
                return line

    def command_lines(self, command, limit=120):
        """Sends one command to the test machine; its answer's lines up to @@DONE."""
        if VERBOSE:
            print("%.2f > %s" % (time.monotonic(), command[:100]), file=sys.stderr, flush=True)
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        deadline = time.monotonic() + limit
        lines = []
        while True:
            line = self.read_line(deadline)
            if line is None:
                raise RuntimeError("no answer from the test machine to: " + command)
            if line == "@@DONE":
                return lines
            if line.startswith("@@"):
                lines.append(line)

    def monitor_answer(self):
        data = b""
        while not data.endswith(b"(qemu) "):
            chunk = self.monitor.recv(4096)
            if not chunk:
                raise RuntimeError("the QEMU monitor closed")
            data += chunk
        return data

    def sendkey(self, name):
        # Ctrl is held long enough for the viewer to ask the console's shift state.
        hold = " 200" if name.startswith("ctrl") else ""
        self.monitor.sendall(("sendkey %s%s\n" % (name, hold)).encode())
        self.monitor_answer()

    def quit(self):
        try:
            self.process.stdin.write(b"poweroff -f\n")
            self.process.stdin.flush()
            self.process.wait(timeout=20)
        except (subprocess.TimeoutExpired, BrokenPipeError):
            self.stop()


# A KVM boot takes about a second; nested KVM that hangs says nothing at all.
KVM_BOOT_LIMIT = 6


def kvm_answers():
    return os.access("/dev/kvm", os.R_OK | os.W_OK)


def boot(machine, log):
    """KVM when it boots quickly, else software emulation (TCG)."""
    if kvm_answers() and os.environ.get("CONSOLE_TEST_ACCEL", "") != "tcg":
        booted = machine.boot("kvm", KVM_BOOT_LIMIT)
        if booted:
            return booted
        machine.notes.append("KVM did not boot in %d s" % KVM_BOOT_LIMIT)
        log.write(b"== KVM did not boot in %d s; software emulation\n" % KVM_BOOT_LIMIT)
    booted = machine.boot("tcg", 120)
    if not booted:
        raise RuntimeError("the test machine did not boot; see %s" % os.path.join(machine.work, "serial.log"))
    return booted


# ---------------------------------------------------------------------------------------
# Reading the snapshot and comparing it.

VERBOSE = os.environ.get("CONSOLE_TEST_VERBOSE") == "1"
CELL = re.compile(r"([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{6})(?:\*(\d+))?$")


class Snapshot:
    def __init__(self, line):
        fields = line.split()
        self.label, self.state = fields[1], fields[2]
        self.rows, self.columns, self.cursor_x, self.cursor_y = map(int, fields[3:7])
        self.bytes_read = int(fields[7])
        self.cursor_start, self.cursor_end, self.origin, self.location = map(int, fields[8:12])
        cells = []
        for token in fields[12:]:
            match = CELL.match(token)
            if not match:
                raise RuntimeError("a broken snapshot line: " + token[:40])
            cell = (int(match[1], 16), int(match[2], 16), int(match[3], 16))
            cells += [cell] * int(match[4] or 1)
        if len(cells) != self.rows * self.columns:
            raise RuntimeError("a snapshot of %d cells for %dx%d" % (len(cells), self.columns, self.rows))
        self.cells = [cells[r * self.columns : (r + 1) * self.columns] for r in range(self.rows)]

    def vga_cursor_visible(self):
        start, end = self.cursor_start, self.cursor_end
        return start & 0x20 == 0 and (start & 0x1F) <= (end & 0x1F)

    def vga_cursor_at(self):
        return divmod(self.location - self.origin, self.columns)[::-1]


def show_row(cells):
    text = "".join(chr(cp) if 0x20 <= cp != 0x7F else "?" for _, _, cp in cells)
    glyphs = "".join("%02x" % g for g, _, _ in cells)
    attributes = "".join("%02x" % a for _, a, _ in cells)
    return text, glyphs, attributes


class Result:
    """Checks made and failed: one for each screen, exit code, terminal setting and cursor."""

    def __init__(self):
        self.checks = self.screens = self.cells = self.erased = self.failures = 0
        self.messages = []

    def check(self, passed, message):
        self.checks += 1
        if not passed:
            self.failures += 1
            self.messages.append(message() if callable(message) else message)
        return passed


def compare(result, where, got, want):
    """Every cell: glyph byte, code point and attribute; an erased blank is counted apart."""
    result.screens += 1
    if not result.check((got.columns, got.rows) == (want.columns, want.rows),
                        "%s: the console is %dx%d, expected %dx%d" % (where, got.columns, got.rows, want.columns, want.rows)):
        return
    wrong_rows = []
    for row in range(want.rows):
        wrong = False
        for column in range(want.columns):
            g, w = got.cells[row][column], want.cells[row][column]
            result.cells += 1
            if g == w:
                continue
            if w[0] == 0x20 and w[1] == TEXT and g == (0x20, ERASED_TEXT, 0x20):
                result.erased += 1
                continue
            wrong = True
        if wrong:
            wrong_rows.append(row)
    if got.state != "idle":
        wrong_rows = wrong_rows or [0]
        where += " (the viewer never settled; it read %d bytes)" % got.bytes_read
    if not wrong_rows:
        result.check(True, "")
    else:
        lines = ["%s: %d wrong rows" % (where, len(wrong_rows))]
        for row in wrong_rows:
            g_text, g_glyphs, g_attributes = show_row(got.cells[row][:COLUMNS])
            w_text, w_glyphs, w_attributes = show_row(want.cells[row][:COLUMNS])
            lines.append("  row %2d got  |%s|" % (row + 1, g_text))
            lines.append("         want |%s|" % w_text)
            if g_glyphs != w_glyphs:
                lines.append("   glyphs got  " + g_glyphs)
                lines.append("          want " + w_glyphs)
            if g_attributes != w_attributes:
                lines.append("   colours got  " + g_attributes)
                lines.append("           want " + w_attributes)
            if want.columns > COLUMNS:
                g_rest = show_row(got.cells[row][COLUMNS:])
                w_rest = show_row(want.cells[row][COLUMNS:])
                if g_rest != w_rest:
                    lines.append("   past column 80 got  |%s| %s" % (g_rest[0], g_rest[2]))
                    lines.append("                  want |%s| %s" % (w_rest[0], w_rest[2]))
        result.check(False, "\n".join(lines))


def key_bytes(step):
    if isinstance(step, tuple):
        return b"".join(step[1])
    return KEYS[step][0]


def step_name(step):
    if isinstance(step, tuple):
        names = [BYTES[b] for b in step[1]]
        short = []
        for name in names:
            if short and short[-1][0] == name:
                short[-1][1] += 1
            else:
                short.append([name, 1])
        return "burst(" + " ".join(n if c == 1 else "%s x%d" % (n, c) for n, c in short) + ")"
    return step


def run_case(machine, result, case, vga):
    name, path, data, steps, ending = case
    lines = read_lines(data)
    position = Position(lines)

    def snapshot(command):
        answer = [line for line in machine.command_lines(command) if line.startswith("@@SNAP")]
        if not answer:
            raise RuntimeError("%s: no screen from the test machine; see %s" % (command, os.path.join(machine.work, "serial.log")))
        return Snapshot(answer[-1])

    got = snapshot("begin %s-start %s" % (name, path))
    columns, rows = (COLUMNS, ROWS) if vga else FRAMEBUFFER_SIZE
    compare(result, "%s, first screen" % name, got, viewer_screen(lines, path, 1, 1, columns, rows))
    if got.state != "idle":
        raise RuntimeError("%s: the viewer never waited for a key; the run stops here" % name)
    read_total = got.bytes_read
    history = []
    for number, step in enumerate(steps, 1):
        if isinstance(step, tuple):
            for piece in step[1]:
                position.apply(BYTES[piece])
            read_total += len(key_bytes(step))
            command = "burst %s-%d %s %d" % (name, number, key_bytes(step).hex(), read_total)
        else:
            machine.sendkey(step)
            effect = KEYS[step][1]
            if effect:
                position.apply(effect)
            read_total += len(key_bytes(step))
            command = "settled %s-%d %d" % (name, number, read_total)
        history.append(step_name(step))
        got = snapshot(command)
        where = "%s, after %s (Zl:%05d Sp:%03d)" % (name, " ".join(history[-8:]), position.top, position.column)
        compare(result, where, got, viewer_screen(lines, path, position.top, position.column, columns, rows))
        if got.state != "idle":
            raise RuntimeError("%s: the viewer did not settle; the run stops here" % where)
        if VERBOSE and number == 1:
            print("%s: VGA cursor start %#x end %#x while viewing" % (name, got.cursor_start, got.cursor_end), file=sys.stderr)
        if vga:
            result.check(not got.vga_cursor_visible(), "%s: the cursor is visible while the viewer shows its screen" % where)

    machine.sendkey(ending)
    answer = machine.command_lines("finish %s-end" % name)
    exit_line = [line for line in answer if line.startswith("@@EXIT")][0].split()
    got = Snapshot([line for line in answer if line.startswith("@@SNAP")][-1])
    if VERBOSE:
        print("%s: VGA cursor start %#x end %#x at %d, console cursor %d,%d" % (name, got.cursor_start, got.cursor_end,
              got.location - got.origin, got.cursor_x, got.cursor_y), file=sys.stderr)
    code, terminal = int(exit_line[1]), exit_line[2]
    want_code, want_text = (0, END_LINES) if ending == "esc" else (255, [b"^C"])
    where = "%s, after %s" % (name, ending)
    result.check(code == want_code, "%s: exit code %d, expected %d" % (where, code, want_code))
    result.check(terminal == "same", lambda: "%s: `stty -a` differs from before:\n%s"
                 % (where, "\n".join(line[7:] for line in answer if line.startswith("@@STTY"))))
    compare(result, where, got, text_screen(want_text, columns, rows))
    result.check((got.cursor_x, got.cursor_y) == (0, len(want_text)),
                 "%s: the cursor is at column %d, row %d" % (where, got.cursor_x + 1, got.cursor_y + 1))
    if vga:
        result.check(got.vga_cursor_visible(), "%s: the cursor is hidden (VGA cursor start %#x, end %#x)"
                     % (where, got.cursor_start, got.cursor_end))
        result.check(got.vga_cursor_at() == (got.cursor_x, got.cursor_y), "%s: the VGA cursor is at %s, the console's at %s"
                     % (where, got.vga_cursor_at(), (got.cursor_x, got.cursor_y)))
    return len(steps) + 2


# ---------------------------------------------------------------------------------------
# The initramfs.


def terminfo_entry():
    for directory in ("/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"):
        path = os.path.join(directory, "l", "linux")
        if os.path.exists(path):
            return path
    raise RuntimeError("no terminfo entry for linux (Debian's ncurses-base)")


def build_initramfs(work, program, vtctl):
    root = os.path.join(work, "root")
    shutil.rmtree(root, ignore_errors=True)
    here = os.path.dirname(os.path.abspath(__file__))
    for directory in ("bin", "dev", "proc", "sys", "tmp", "srv/texte/beispiele", "t"):
        os.makedirs(os.path.join(root, directory), exist_ok=True)
    shutil.copy(shutil.which("busybox") or "/bin/busybox", os.path.join(root, "bin", "busybox"))
    os.symlink("busybox", os.path.join(root, "bin", "sh"))
    shutil.copy(program, os.path.join(root, "bin", "blatter"))
    shutil.copy(vtctl, os.path.join(root, "bin", "vtctl"))
    entry = terminfo_entry()
    os.makedirs(os.path.dirname(root + entry), exist_ok=True)
    shutil.copy(entry, root + entry)
    shutil.copy(os.path.join(here, "init"), os.path.join(root, "init"))
    os.chmod(os.path.join(root, "init"), 0o755)
    shutil.copy(os.path.join(here, "commands"), os.path.join(root, "commands"))
    for _, path, data, _, _ in CASES:
        with open(root + path, "wb") as f:
            f.write(data)
    names = subprocess.run(["find", ".", "-print0"], cwd=root, check=True, capture_output=True).stdout
    archive = subprocess.run(["cpio", "--null", "-o", "-H", "newc", "--quiet"], cwd=root, input=names,
                             check=True, capture_output=True).stdout
    initrd = os.path.join(work, "initrd.gz")
    with gzip.open(initrd, "wb", compresslevel=1) as f:
        f.write(archive)
    return initrd


def newest_kernel():
    kernels = glob.glob("/boot/vmlinuz-*")
    if not kernels:
        raise RuntimeError("no kernel in /boot (Debian's linux-image-amd64)")

    def version(path):
        return [int(p) if p.isdigit() else 0 for p in re.split(r"[.-]", path.split("vmlinuz-", 1)[1])]

    return max(kernels, key=version)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--vtctl", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--framebuffer", action="store_true", help="vga=791: the framebuffer console, 128x48")
    arguments = parser.parse_args()
    kind = "framebuffer console" if arguments.framebuffer else "VGA text console"
    os.makedirs(arguments.work, exist_ok=True)
    started = time.monotonic()
    kernel = newest_kernel()
    initrd = build_initramfs(arguments.work, arguments.program, arguments.vtctl)
    result = Result()
    with open(os.path.join(arguments.work, "serial.log"), "wb", buffering=0) as log:
        machine = Machine(kernel, initrd, arguments.work, arguments.framebuffer, log)
        try:
            boot_time, ready = boot(machine, log)
            keys = 0
            for case in CASES:
                keys += run_case(machine, result, case, vga=not arguments.framebuffer)
        except RuntimeError as error:
            result.check(False, str(error))
            keys = 0
            boot_time, ready = 0, ""
        finally:
            machine.quit()
    for message in result.messages:
        print(message)
    print("%s: kernel %s, %s, booted in %.1f s; %d keys, %d screens, %d cells compared, "
          "%d blanks erased in normal intensity (0x13 for 0x1B); %.1f s in all"
          % (kind, os.path.basename(kernel).replace("vmlinuz-", ""), machine.accelerator or "no boot", boot_time,
             keys, result.screens, result.cells, result.erased, time.monotonic() - started))
    print("%s: %d passed, %d failed" % (kind, result.checks - result.failures, result.failures))
    return 1 if result.failures else 0


if __name__ == "__main__":
    sys.exit(main())
