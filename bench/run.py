#!/usr/bin/env python3
"""Measures blatter against less -S and against a floor program, in one run.

For each fixture: first-paint time, bytes and write calls, bytes and latency per
key, a burst of 200 Down keys, and peak memory. The first-paint time of a run is
the median of several starts, since one start varies more than one key. The three programs take turns in every run;
the table gives each one's median and the medians of the paired ratios
blatter/less and blatter/floor, with their interquartile range. The floor is
bench/floor.c, built here with cc -O2 -static: it reads the file in 64 KiB reads
and paints the same screen with no more than it takes. Needs only Python's
standard library, a C compiler and less. The output is a Markdown table.

    python3 bench/run.py [--runs N] [--first-paint] [--cpu N] [--blatter build/blatter]
                         [--baseline another/blatter]
"""
import argparse
import fcntl
import os
import pty
import random
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

COLUMNS, ROWS = 80, 25
QUIET = 0.12  # seconds of silence that end a frame

# The same bytes go to every program: the keypad sequences of an xterm.
KEYS = [
    ("Down", b"\x1bOB"),
    ("Up", b"\x1bOA"),
    ("PgDn", b"\x1b[6~"),
    ("PgUp", b"\x1b[5~"),
    ("End", b"\x1bOF"),
    ("Home", b"\x1bOH"),
]
# Each program's own keys for one step sideways and back: blatter's Left moves the text
# left by one column and Right back; less's Right moves it by half a screen and Left back.
# less knows the arrow keys only in the keypad form of its terminal (ESC O C): given
# ESC [ C it echoes "[C" at its prompt. The floor takes blatter's keys.
SIDEWAYS = {"blatter": (b"\x1b[D", b"\x1b[C"), "baseline": (b"\x1b[D", b"\x1b[C"), "floor": (b"\x1b[D", b"\x1b[C"),
            "less": (b"\x1bOC", b"\x1bOD")}
BURST = b"\x1bOB" * 200


def make_fixtures(directory):
    rng = random.Random(1993)
    alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    words = ["Zeile", "Text", "Seite", "Blatt", "Datei", "Ende", "Anfang", "Wort"]
    fixtures = {}

    def write(name, lines):
        path = os.path.join(directory, name)
        with open(path, "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
        fixtures[name] = path

    short = []
    for i in range(1, 15000):
        text = "%05d " % i
        while len(text) < 24:
            text += rng.choice(words) + " "
        short.append(text + "".join(rng.choice(alphabet) for _ in range(30 - len(text))))
    write("14999x30.txt", short)
    write("2000x255.txt", ["".join(rng.choice(alphabet) for _ in range(255)) for _ in range(2000)])
    write("100x30.txt", short[:100])
    return fixtures


class Session:
    def __init__(self, argv, environment):
        # The size is set before the program starts, so that no SIGWINCH follows.
        self.fd, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        slave_name = os.ttyname(slave)
        os.close(slave)
        # posix_spawn costs far less than a fork of this interpreter, so the time measured is the
        # program's own. In its new session, opening the slave makes it the controlling terminal.
        actions = [(os.POSIX_SPAWN_CLOSE, self.fd),
                   (os.POSIX_SPAWN_OPEN, 0, slave_name, os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
        self.start = time.monotonic()
        self.pid = os.posix_spawn(argv[0], argv, environment, file_actions=actions, setsid=True)

    def frame(self, first_byte_timeout=5.0, expected=None):
        """Reads until the output has been quiet, or until the expected bytes have come;
        returns (bytes, time of the last byte)."""
        received, last = 0, None
        deadline = time.monotonic() + first_byte_timeout
        while expected is None or received < expected:
            timeout = QUIET if last is not None else max(0.0, deadline - time.monotonic())
            ready, _, _ = select.select([self.fd], [], [], timeout)
            if not ready:
                return received, last
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return received, last
            if not data:
                return received, last
            received += len(data)
            last = time.monotonic()
        return received, last

    def key(self, keys):
        sent = time.monotonic()
        os.write(self.fd, keys)
        received, last = self.frame(first_byte_timeout=0.5)
        return received, (last - sent) if last else 0.0

    def write_calls(self):
        """The program's write system calls so far."""
        with open("/proc/%d/io" % self.pid) as f:
            for line in f:
                if line.startswith("syscw:"):
                    return int(line.split()[1])
        return 0

    def peak_memory_kb(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass
        os.close(self.fd)


def resolve(program):
    return program if os.path.sep in program else shutil.which(program)


def build_floor(directory):
    """Builds bench/floor.c statically into directory; a dynamic build if static libc is missing."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "floor.c")
    binary = os.path.join(directory, "floor")
    compiler = os.environ.get("CC", "cc")
    for flags in (["-O2", "-static"], ["-O2"]):
        built = subprocess.run([compiler, *flags, "-o", binary, source], stderr=subprocess.PIPE)
        if built.returncode == 0:
            if "-static" not in flags:
                print("note: no static C library; the floor is linked dynamically", file=sys.stderr)
            return binary
    sys.exit("cannot build %s with %s:\n%s" % (source, compiler, built.stderr.decode(errors="replace")))


def first_paint_ms(argv, environment, expected):
    """One more start, timed to the last byte of a first frame already seen in full."""
    s = Session(argv, environment)
    received, last = s.frame(expected=expected)
    s.close()
    return (last - s.start) * 1000 if last else 0


def measure(program, argv, environment, first_paint_only, paints):
    """One run over one fixture: a dict of metric name to value."""
    s = Session(argv, environment)
    result = {}
    received, last = s.frame()
    result["first paint bytes"] = received
    result["first paint ms"] = 0.0  # the median of this start and the further ones, below
    starts = [(last - s.start) * 1000 if last else 0]
    result["first paint writes"] = s.write_calls()
    if not first_paint_only:
        for name, keys in KEYS:
            received, latency = s.key(keys)
            result[name + " bytes"] = received
            result[name + " ms"] = latency * 1000
        # Home has put each at column 1; sideways and back leave it there for the burst.
        for name, keys in zip(("sideways", "sideways back"), SIDEWAYS[program]):
            received, latency = s.key(keys)
            result[name + " bytes"] = received
            result[name + " ms"] = latency * 1000
        received, latency = s.key(BURST)
        result["200 Down bytes"] = received
        result["200 Down ms"] = latency * 1000
    result["peak memory kB"] = s.peak_memory_kb()
    s.close()
    # Once the frame's size is known, further starts need no quiet time to end.
    starts += [first_paint_ms(argv, environment, result["first paint bytes"]) for _ in range(paints - 1)]
    result["first paint ms"] = statistics.median(starts)
    return result


def quartiles(values):
    if len(values) < 2:
        return values[0], values[0], values[0]
    q1, q2, q3 = statistics.quantiles(values, n=4, method="inclusive")
    return q1, q2, q3


def ratio_cell(ours, theirs):
    """The median of the paired ratios, with their interquartile range when it is not one value."""
    pairs = [a / b for a, b in zip(ours, theirs) if b]
    if not pairs:
        return "-"
    q1, median, q3 = quartiles(pairs)
    if "%.2f" % q1 == "%.2f" % q3:
        return "%.2f" % median
    return "%.2f (%.2f-%.2f)" % (median, q1, q3)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=21, help="interleaved runs per fixture (default 21)")
    parser.add_argument("--first-paint", action="store_true", help="measure the first paint (and memory) only")
    parser.add_argument("--paints", type=int, default=11, help="starts per run, of which the median is the first paint")
    parser.add_argument("--blatter", default=os.path.join(os.path.dirname(__file__), "..", "build", "blatter"))
    parser.add_argument("--less", default=shutil.which("less") or "less")
    parser.add_argument("--baseline", help="another blatter, e.g. an earlier build, measured in the same runs")
    parser.add_argument("--cpu", type=int, help="run the bench and the programs on this one CPU")
    args = parser.parse_args()
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})  # the programs inherit it

    environment = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LESS="", LESSHISTFILE="-",
                       LESSKEY="/dev/null", LESSOPEN="", LESSCLOSE="")
    with tempfile.TemporaryDirectory() as directory:
        floor = build_floor(directory)
        fixtures = make_fixtures(directory)
        programs = {
            "blatter": lambda path: [os.path.abspath(args.blatter), path],
            "floor": lambda path: [floor, path],
            "less": lambda path: [resolve(args.less), "-S", path],
        }
        if args.baseline:
            programs["baseline"] = lambda path: [os.path.abspath(args.baseline), path]
        names = list(programs)
        shown = ["blatter", "less", "floor"] + (["baseline"] if args.baseline else [])
        compared = shown[1:]
        print("%d interleaved runs; ratios are medians of the paired per-run ratios, "
              "interquartile range in brackets." % args.runs)
        print()
        print("| fixture | measure | %s | %s |" % (" | ".join(shown), " | ".join("blatter/" + n for n in compared)))
        print("|---|---|" + "---:|" * (len(shown) + len(compared)))
        for fixture, path in fixtures.items():
            runs = {name: [] for name in names}
            for run in range(args.runs):
                # Interleaved, so that all see the same machine; who goes first rotates.
                for i in range(len(names)):
                    name = names[(run + i) % len(names)]
                    runs[name].append(measure(name, programs[name](path), environment, args.first_paint, args.paints))
            for metric in runs["blatter"][0]:
                values = {name: [r[metric] for r in runs[name]] for name in names}
                fmt = "%.2f" if metric.endswith("ms") else "%d"
                medians = [fmt % statistics.median(values[name]) for name in shown]
                ratios = [ratio_cell(values["blatter"], values[name]) for name in compared]
                print("| %s | %s | %s |" % (fixture, metric, " | ".join(medians + ratios)))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
