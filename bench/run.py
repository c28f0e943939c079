#!/usr/bin/env python3
"""Measures blatter against less -S and against a floor program, in one run.

For each fixture: first-paint time, bytes and write calls, the minor page faults
of a start (to the first frame) and its system calls (to the first frame, then the
quit key, counted once with strace where it is installed), bytes and latency per key,
a burst of 200 Down keys, and peak memory. The first-paint time of a run is
the median of several starts, since one start varies more than one key. The three programs take turns in every run;
the table gives each one's median and the medians of the paired ratios
blatter/less and blatter/floor, with their interquartile range. The floor is
bench/floor.c, built here with cc -O2 -static: it reads the file in 64 KiB reads
and paints the same screen with no more than it takes. Needs only Python's
standard library, a C compiler and less. The output is a Markdown table.

With --instructions it counts instructions instead, with valgrind's callgrind or with
perf stat (whichever is there; --counter chooses): whole runs with N keys minus the run
with none, divided by N, each key sent when the program waits with nothing queued (a
burst: all at once). "start" is the run with no keys: to the first frame, then ESC.

    python3 bench/run.py [--runs N] [--first-paint] [--cpu N] [--blatter build/blatter]
                         [--baseline another/blatter] [--term TERM]
    python3 bench/run.py --instructions [--counter callgrind|perf] [--repeat N] [--term TERM]
"""
import argparse
import fcntl
import os
import platform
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

# The same bytes go to every program: the key strings of the terminal's terminfo entry
# (on an xterm the keypad sequences, ESC O B for Down).
KEY_CAPABILITIES = {"Down": "kcud1", "Up": "kcuu1", "PgDn": "knp", "PgUp": "kpp", "End": "kend", "Home": "khome",
                    "Left": "kcub1", "Right": "kcuf1"}
KEY_ORDER = ["Down", "Up", "PgDn", "PgUp", "End", "Home"]
# Each program's own keys for one step sideways and back: blatter's Left moves the text
# left by one column and Right back; less's Right moves it by half a screen and Left back.
# less knows the arrow keys only in the form of its terminal's entry (ESC O C on an
# xterm): given ESC [ C there it echoes "[C" at its prompt. The floor takes blatter's keys.
SIDEWAYS = {"blatter": ("Left", "Right"), "baseline": ("Left", "Right"), "floor": ("Left", "Right"),
            "less": ("Right", "Left")}
BURST_KEYS = 200
INSTRUCTION_FIXTURES = ("14999x30.txt", "2000x255.txt")
# What ends each program after its last key.
QUIT = {"blatter": b"\x1b", "baseline": b"\x1b", "floor": b"\x1b", "less": b"q"}


def terminal_keys(term):
    """The key strings of the terminal's entry, by the names of KEY_CAPABILITIES."""
    import curses  # only for tigetstr; nothing is drawn
    curses.setupterm(term, os.open(os.devnull, os.O_WRONLY))
    keys = {}
    for name, capability in KEY_CAPABILITIES.items():
        value = curses.tigetstr(capability)
        if not value:
            sys.exit("the terminfo entry %s has no %s (%s)" % (term, capability, name))
        keys[name] = value
    return keys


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
        """Ends the program; its minor page faults from the start on, or None."""
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        faults = None
        try:
            faults = os.wait4(self.pid, 0)[2].ru_minflt
        except ChildProcessError:
            pass
        os.close(self.fd)
        return faults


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
    """One more start, timed to the last byte of a first frame already seen in full;
    (milliseconds, minor page faults of the start)."""
    s = Session(argv, environment)
    received, last = s.frame(expected=expected)
    faults = s.close()
    return (last - s.start) * 1000 if last else 0, faults


def start_system_calls(program, argv, environment, expected, directory):
    """The system calls of one start under strace: to the first frame seen in full, then the
    program's quit key, as the instruction counts' start. None without strace."""
    strace = shutil.which("strace")
    if not strace:
        return None
    summary = os.path.join(directory, "strace.out")
    s = Session([strace, "-f", "-c", "-o", summary, *argv], environment)
    s.frame(expected=expected)
    os.write(s.fd, QUIT[program])
    deadline = time.monotonic() + 5.0
    while time.monotonic() < deadline and not os.waitpid(s.pid, os.WNOHANG)[0]:
        s.frame(first_byte_timeout=0.05)
    s.close()
    with open(summary) as f:
        for line in f:
            fields = line.split()
            if fields and fields[-1] == "total":
                return int(fields[3])
    return None


def measure(program, argv, environment, first_paint_only, paints, keys, system_calls):
    """One run over one fixture: a dict of metric name to value. system_calls: the start's,
    counted once per fixture and program, or None."""
    s = Session(argv, environment)
    result = {}
    received, last = s.frame()
    result["first paint bytes"] = received
    result["first paint ms"] = 0.0  # the median of this start and the further ones, below
    result["start minor faults"] = 0  # likewise
    if system_calls is not None:
        result["start system calls"] = system_calls
    starts = [(last - s.start) * 1000 if last else 0]
    result["first paint writes"] = s.write_calls()
    if not first_paint_only:
        for name in KEY_ORDER:
            received, latency = s.key(keys[name])
            result[name + " bytes"] = received
            result[name + " ms"] = latency * 1000
        # Home has put each at column 1; sideways and back leave it there for the burst.
        for name, key in zip(("sideways", "sideways back"), SIDEWAYS[program]):
            received, latency = s.key(keys[key])
            result[name + " bytes"] = received
            result[name + " ms"] = latency * 1000
        received, latency = s.key(keys["Down"] * BURST_KEYS)
        result["200 Down bytes"] = received
        result["200 Down ms"] = latency * 1000
    result["peak memory kB"] = s.peak_memory_kb()
    s.close()
    # Once the frame's size is known, further starts need no quiet time to end.
    further = [first_paint_ms(argv, environment, result["first paint bytes"]) for _ in range(paints - 1)]
    starts += [ms for ms, _ in further]
    result["first paint ms"] = statistics.median(starts)
    faults = [count for _, count in further if count is not None]
    result["start minor faults"] = statistics.median(faults) if faults else 0
    return result


# ---- Instruction counts -----------------------------------------------------------

# The system calls in which a program waits for input (x86-64 numbers): read, poll,
# select, pselect6, ppoll. Elsewhere a sleeping program is taken as waiting.
WAITING_SYSCALLS = {0, 7, 23, 270, 271}
# Measures of the instruction mode: name, key, number of keys, all at once.
COUNTED = [("Down", "Down", 20, False), ("PgDn", "PgDn", 10, False), ("End", "End", 1, False),
           ("sideways", "sideways", 10, False), ("burst key", "Down", BURST_KEYS, True)]
COUNT_TIMEOUT = 60.0  # seconds for one step of a run under the counter


def find_counter(choice):
    """callgrind or perf, as asked or whichever is installed (callgrind first: its counts repeat exactly)."""
    usable = {}
    if shutil.which("valgrind"):
        usable["callgrind"] = shutil.which("valgrind")
    perf = shutil.which("perf")
    if perf and subprocess.run([perf, "stat", "-x", ",", "-e", "instructions:u", "true"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE).stderr.find(b"instructions") >= 0:
        usable["perf"] = perf
    if choice:
        if choice not in usable:
            sys.exit("%s cannot count instructions on this machine" % choice)
        return choice, usable[choice]
    for name in ("callgrind", "perf"):
        if name in usable:
            return name, usable[name]
    sys.exit("counting instructions needs valgrind or perf stat")


def process_state(pid):
    """The state letter, the system call it sleeps in (or None) and its bytes read so far."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        syscall = None
        if platform.machine() == "x86_64":
            with open("/proc/%d/syscall" % pid) as f:
                first = f.read().split()
            syscall = int(first[0]) if first and first[0].isdigit() else None
        with open("/proc/%d/io" % pid) as f:
            read = next(int(line.split()[1]) for line in f if line.startswith("rchar:"))
        return state, syscall, read
    except (OSError, StopIteration, IndexError):
        return None, None, 0


class CountedRun:
    """One program under the instruction counter in an 80x25 pseudo-terminal; its output is drained."""

    def __init__(self, counter, counter_path, argv, environment, directory):
        self.counter = counter
        self.result_file = os.path.join(directory, "count.out")
        if os.path.exists(self.result_file):
            os.unlink(self.result_file)
        if counter == "callgrind":
            wrapped = [counter_path, "--tool=callgrind", "--callgrind-out-file=" + self.result_file,
                       "--log-file=" + os.path.join(directory, "valgrind.log"), *argv]
        else:
            wrapped = [counter_path, "stat", "-x", ",", "-e", "instructions:u", "-o", self.result_file, "--", *argv]
        self.session = Session(wrapped, environment)
        self.program = None  # the counted program's pid: valgrind's own, or perf's child

    def program_pid(self):
        if self.program is None:
            if self.counter == "callgrind":
                self.program = self.session.pid
            else:
                try:
                    with open("/proc/%d/task/%d/children" % (self.session.pid, self.session.pid)) as f:
                        children = f.read().split()
                    self.program = int(children[0]) if children else None
                except OSError:
                    pass
        return self.program

    def drain(self, timeout):
        ready, _, _ = select.select([self.session.fd], [], [], timeout)
        if ready:
            try:
                os.read(self.session.fd, 65536)
            except OSError:
                pass

    def wait_idle(self, read_at_least):
        """Waits until the program has read read_at_least bytes in all and waits for input,
        with nothing left to write; returns its bytes read."""
        deadline = time.monotonic() + COUNT_TIMEOUT
        seen = None
        while time.monotonic() < deadline:
            self.drain(0.002)
            pid = self.program_pid()
            if pid is None:
                continue
            state, syscall, read = process_state(pid)
            waiting = state == "S" and (syscall is None or syscall in WAITING_SYSCALLS) and read >= read_at_least
            # Twice alike a few milliseconds apart: not a wait between two steps of its work.
            if waiting and seen == read:
                return read
            seen = read if waiting else None
            time.sleep(0.003)
        sys.exit("the program did not come to wait for a key within %d s" % COUNT_TIMEOUT)

    def finish(self, quit_key):
        """Ends the program with its own key; the instructions of the whole run."""
        os.write(self.session.fd, quit_key)
        deadline = time.monotonic() + COUNT_TIMEOUT
        while time.monotonic() < deadline:
            self.drain(0.01)
            pid, _ = os.waitpid(self.session.pid, os.WNOHANG)
            if pid:
                break
        else:
            self.session.close()
            sys.exit("the program did not end after its quit key")
        os.close(self.session.fd)
        with open(self.result_file) as f:
            text = f.read()
        for line in text.splitlines():
            if self.counter == "callgrind" and line.startswith(("totals:", "summary:")):
                return int(line.split()[1])
            if self.counter == "perf" and "instructions" in line and line.split(",")[0].isdigit():
                return int(line.split(",")[0])
        sys.exit("no instruction count in the counter's output:\n" + text)


def count_run(counter, argv, environment, program, keys, directory):
    """Instructions of one whole run: start, wait for the first frame, the keys, the quit key.
    keys is a list of byte strings, each sent when the program waits."""
    run = CountedRun(counter[0], counter[1], argv, environment, directory)
    read = run.wait_idle(0)
    for key in keys:
        os.write(run.session.fd, key)
        read = run.wait_idle(read + len(key))
    return run.finish(QUIT[program])


def count_measures(counter, argv, environment, program, keys, repeat, directory):
    """start and each measure of COUNTED for one program and fixture: instructions per key."""
    sideways = keys[SIDEWAYS[program][0]]

    def median_count(sent):
        return statistics.median(count_run(counter, argv, environment, program, sent, directory)
                                 for _ in range(repeat))

    start = median_count([])
    result = {"start": start}
    for name, key, count, burst in COUNTED:
        key_bytes = sideways if key == "sideways" else keys[key]
        sent = [key_bytes * count] if burst else [key_bytes] * count
        result[name] = (median_count(sent) - start) / count
    return result


def instructions_text(value):
    if value >= 1e6:
        return "%.2f M" % (value / 1e6)
    if value >= 1e4:
        return "%.0f k" % (value / 1e3)
    if value >= 1e3:
        return "%.1f k" % (value / 1e3)
    return "%d" % round(value)


def instructions_main(args, environment, programs, shown, fixtures, keys):
    counter = find_counter(args.counter)
    repeat = args.repeat or (1 if counter[0] == "callgrind" else 5)
    compared = shown[1:]
    print("Instructions counted with %s (%s), TERM=%s, 80x25; per key: (run with N keys - run with none) / N, "
          "%s." % (counter[0], "one run each" if repeat == 1 else "median of %d runs" % repeat, args.term,
                   ", ".join("%s N=%d%s" % (name, count, " at once" if burst else "")
                             for name, _, count, burst in COUNTED)))
    print()
    print("| fixture | measure | %s | %s |" % (" | ".join(shown), " | ".join("blatter/" + n for n in compared)))
    print("|---|---|" + "---:|" * (len(shown) + len(compared)))
    with tempfile.TemporaryDirectory() as directory:
        for fixture, path in fixtures.items():
            if fixture not in INSTRUCTION_FIXTURES:
                continue
            counts = {name: count_measures(counter, programs[name](path), environment, name, keys, repeat, directory)
                      for name in shown}
            for measure in ["start"] + [name for name, _, _, _ in COUNTED]:
                values = [instructions_text(counts[name][measure]) for name in shown]
                ratios = ["%.2f" % (counts["blatter"][measure] / counts[name][measure])
                          if counts[name][measure] > 0 else "-" for name in compared]
                print("| %s | %s | %s |" % (fixture, measure, " | ".join(values + ratios)))
            sys.stdout.flush()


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
    parser.add_argument("--term", default="xterm-256color", help="the terminal's TERM (default xterm-256color)")
    parser.add_argument("--instructions", action="store_true", help="count instructions per key instead")
    parser.add_argument("--counter", choices=("callgrind", "perf"), help="how to count (default: callgrind if there)")
    parser.add_argument("--repeat", type=int, help="counted runs per figure, the median taken "
                                                  "(default 1 with callgrind, 5 with perf)")
    args = parser.parse_args()
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})  # the programs inherit it

    environment = dict(os.environ, TERM=args.term, LANG="C.UTF-8", LESS="", LESSHISTFILE="-",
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
        keys = terminal_keys(args.term)
        if args.instructions:
            instructions_main(args, environment, programs, shown, fixtures, keys)
            return
        print("TERM=%s. " % args.term + "%d interleaved runs; ratios are medians of the paired per-run ratios, "
              "interquartile range in brackets." % args.runs)
        print()
        print("| fixture | measure | %s | %s |" % (" | ".join(shown), " | ".join("blatter/" + n for n in compared)))
        print("|---|---|" + "---:|" * (len(shown) + len(compared)))
        for fixture, path in fixtures.items():
            runs = {name: [] for name in names}
            # Exact counts, once: with the first frame's size from a start of its own.
            system_calls = {}
            for name in names:
                session = Session(programs[name](path), environment)
                expected, _ = session.frame()
                session.close()
                system_calls[name] = start_system_calls(name, programs[name](path), environment, expected, directory)
            for run in range(args.runs):
                # Interleaved, so that all see the same machine; who goes first rotates.
                for i in range(len(names)):
                    name = names[(run + i) % len(names)]
                    runs[name].append(measure(name, programs[name](path), environment, args.first_paint, args.paints,
                                              keys, system_calls[name]))
            for metric in runs["blatter"][0]:
                if any(metric not in runs[name][0] for name in names):
                    continue
                values = {name: [r[metric] for r in runs[name]] for name in names}
                fmt = "%.2f" if metric.endswith("ms") else "%d"
                medians = [fmt % statistics.median(values[name]) for name in shown]
                ratios = [ratio_cell(values["blatter"], values[name]) for name in compared]
                print("| %s | %s | %s |" % (fixture, metric, " | ".join(medians + ratios)))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
