#!/usr/bin/env python3
"""Measures blatter against less -S in an 80x25 pseudo-terminal, in one run.

For each fixture: first-paint time and bytes, bytes and latency per key, a burst
of 200 Down keys, and peak memory; medians over several runs, with the ratio
blatter/less. Needs only Python's standard library (and less).

    python3 bench/run.py [--runs N] [--blatter build/blatter] [--markdown]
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
import sys
import tempfile
import termios
import time

COLUMNS, ROWS = 80, 25
QUIET = 0.12  # seconds of silence that end a frame

# The same bytes go to both programs: the keypad sequences of an xterm.
KEYS = [
    ("Down", b"\x1bOB"),
    ("Up", b"\x1bOA"),
    ("PgDn", b"\x1b[6~"),
    ("PgUp", b"\x1b[5~"),
    ("End", b"\x1bOF"),
    ("Home", b"\x1bOH"),
]
# Each program's own key for one step sideways: blatter's Left moves the text left by
# one column; less's Right moves it by half a screen. less knows the arrow keys only in
# the keypad form of its terminal (ESC O C): given ESC [ C it echoes "[C" at its prompt.
SIDEWAYS = {"blatter": b"\x1b[D", "less": b"\x1bOC"}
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

    def frame(self, first_byte_timeout=5.0):
        """Reads until the output has been quiet; returns (bytes, time of the last byte)."""
        received, last = 0, None
        deadline = time.monotonic() + first_byte_timeout
        while True:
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

    def key(self, keys):
        sent = time.monotonic()
        os.write(self.fd, keys)
        received, last = self.frame(first_byte_timeout=0.5)
        return received, (last - sent) if last else 0.0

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


def measure(program, argv, environment):
    """One run over one fixture: a dict of metric name to value."""
    s = Session(argv, environment)
    result = {}
    received, last = s.frame()
    result["first paint bytes"] = received
    result["first paint ms"] = (last - s.start) * 1000 if last else 0
    for name, keys in KEYS:
        received, latency = s.key(keys)
        result[name + " bytes"] = received
        result[name + " ms"] = latency * 1000
    received, latency = s.key(SIDEWAYS[program])
    result["sideways bytes"] = received
    result["sideways ms"] = latency * 1000
    s.key(b"\x1bOH")
    received, latency = s.key(BURST)
    result["200 Down bytes"] = received
    result["200 Down ms"] = latency * 1000
    result["peak memory kB"] = s.peak_memory_kb()
    s.close()
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--blatter", default=os.path.join(os.path.dirname(__file__), "..", "build", "blatter"))
    parser.add_argument("--less", default=shutil.which("less") or "less")
    args = parser.parse_args()

    environment = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LESS="", LESSHISTFILE="-",
                       LESSKEY="/dev/null", LESSOPEN="", LESSCLOSE="")
    with tempfile.TemporaryDirectory() as directory:
        fixtures = make_fixtures(directory)
        programs = {
            "blatter": lambda path: [os.path.abspath(args.blatter), path],
            "less": lambda path: [resolve(args.less), "-S", path],
        }
        print("| fixture | measure | blatter | less | blatter/less |")
        print("|---|---|---:|---:|---:|")
        for fixture, path in fixtures.items():
            runs = {name: [] for name in programs}
            for _ in range(args.runs):
                for name, argv in programs.items():  # interleaved, so both see the same machine
                    runs[name].append(measure(name, argv(path), environment))
            for metric in runs["blatter"][0]:
                ours = statistics.median(r[metric] for r in runs["blatter"])
                theirs = statistics.median(r[metric] for r in runs["less"])
                ratio = "%.2f" % (ours / theirs) if theirs else "-"
                fmt = "%.1f" if metric.endswith("ms") else "%d"
                print("| %s | %s | %s | %s | %s |" % (fixture, metric, fmt % ours, fmt % theirs, ratio))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
