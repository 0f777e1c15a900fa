#!/usr/bin/python3
"""The intro in a terminal: bbs-intro --terminal in a pseudo-terminal, with python3-pyte as
the screen and this script typing into it.
    terminal_test.py BBS_INTRO CASE
CASE: page_utf8, page_cp437, colors_16, bar_sweep, restore_esc, restore_ctrl_c, restore_term,
restore_hup, suspend, resize, slow_reader, baud, door_gone."""
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

import pyte

EXE, CASE = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


class Terminal:
    """bbs-intro on a pseudo-terminal of `columns` x `rows`, its output fed into pyte."""

    def __init__(self, args, columns=80, rows=25, env=None, cp437=False):
        self.log = tempfile.NamedTemporaryFile(prefix="bbs-terminal-", suffix=".log", delete=False).name
        environment = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor",
                           LANG="C.UTF-8", LC_ALL="C.UTF-8", BBS_TERMINAL_LOG=self.log)
        environment.pop("DISPLAY", None)
        environment.pop("WAYLAND_DISPLAY", None)
        environment.update(env or {})
        # The terminal's other end stays open here too: when the run exits, what it wrote
        # last is still read, rather than lost to the hang-up of a terminal nobody holds.
        self.fd, self.slave = os.openpty()
        self.cooked = termios.tcgetattr(self.slave)
        self.pid = os.fork()
        if self.pid == 0:
            os.setsid()
            fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
            for n in (0, 1, 2):
                os.dup2(self.slave, n)
            os.execve(EXE, [EXE] + args, environment)
        self.resize(columns, rows, signal_it=False)
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        if cp437:
            self.stream.use_utf8 = False  # each byte one character, as latin-1
        self.received = bytearray()
        self.status = None

    def resize(self, columns, rows, signal_it=True):
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        if signal_it:
            self.screen.resize(rows, columns)

    def pump(self, seconds, bytes_per_second=None):
        """Reads the terminal for `seconds` (at most bytes_per_second, if given)."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if not select.select([self.fd], [], [], 0.02)[0]:
                continue
            want = 65536 if bytes_per_second is None else max(1, int(bytes_per_second / 50))
            try:
                data = os.read(self.fd, want)
            except OSError:
                return False
            if not data:
                return False
            self.received += data
            self.stream.feed(data)
            if bytes_per_second is not None:
                time.sleep(want / bytes_per_second)
        return True

    def emulated(self):
        """The run's emulated time so far, in seconds (it keeps the wall clock)."""
        try:
            ticks = [l for l in self.log_lines() if l and l[0] in ("frame", "dropped")]
        except (FileNotFoundError, IndexError):
            return -1.0
        return int(ticks[-1][2]) / 1e12 if ticks else -1.0

    def pump_until(self, seconds, bytes_per_second=None, timeout=30):
        """Reads the terminal until the run's emulated time passes `seconds`: however slowly
        a loaded machine starts the run, it is then where a script of keys would be."""
        end = time.monotonic() + timeout
        while self.emulated() < seconds and time.monotonic() < end:
            self.pump(0.05, bytes_per_second)
        check(self.emulated() >= seconds, f"the run reached {seconds} s")

    def key_time(self, n=0):
        """The emulated time at which the n-th key went to the PC."""
        keys = [l for l in self.log_lines() if l and l[0] == "key"]
        return int(keys[n][2]) / 1e12 if len(keys) > n else None

    def type(self, data):
        os.write(self.fd, data)

    def wait(self, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
                self.pump(0.3)  # what was left in the terminal
                return os.waitstatus_to_exitcode(status)
            self.pump(0.05)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        check(False, "the run did not end")
        return None

    def state(self):
        with open(f"/proc/{self.pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def until_delivered(self, signal_number, timeout=5):
        """Waits until a signal sent to the run is no longer pending."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            with open(f"/proc/{self.pid}/status") as f:
                pending = [l for l in f if l.startswith("ShdPnd:")]
            if not pending or not int(pending[0].split()[1], 16) & (1 << (signal_number - 1)):
                return

    def row(self, y):
        return "".join(self.screen.buffer[y][x].data for x in range(self.screen.columns)).rstrip()

    def log_lines(self):
        with open(self.log) as f:
            return [line.split() for line in f]


def expected_page():
    """Rows 4 to 19 of the page, from the bytes DOS writes to a redirected output."""
    out = subprocess.run([EXE, "--headless", "--console", "stdout", "--keys", "space@1s,esc@2s"],
                         check=True, capture_output=True).stdout
    text = out.decode("cp437")
    check(text.startswith("\r\n" * 4), "the page starts with four line ends")
    rows, row = [], ""
    for c in text[8:]:  # as the console lays them out: tabs to a multiple of 8, wrapped at 80
        if c in "\r\n":
            if c == "\n":
                rows.append(row)
                row = ""
            continue
        row += " " * (8 - len(row) % 8) if c == "\t" else c
        if len(row) == 80:
            rows.append(row)
            row = ""
    check(len(rows) == 16, f"16 rows, not {len(rows)}")
    return [r.rstrip() for r in rows]


def raw(attrs):
    return not (attrs[3] & termios.ECHO) and not (attrs[3] & termios.ICANON)


def at_the_page(t):
    t.pump_until(0.8)
    t.type(b" ")
    for _ in range(100):
        t.pump(0.05)
        if t.key_time() is not None:
            break
    t.pump_until(t.key_time() + 1.5)


def page_utf8():
    t = Terminal([])
    at_the_page(t)
    check(raw(termios.tcgetattr(t.fd)), "raw mode during the run")
    check(t.screen.cursor.hidden, "cursor hidden during the run")
    light_grey = t.screen.buffer[5][8]  # the logo's first stroke
    check(light_grey.data == "■" and light_grey.fg == "aaaaaa", f"light grey text: {light_grey}")
    t.type(b"\x1b")
    check(t.wait() == 0, "Esc ends with status 0")
    page = expected_page()
    for y in range(16):
        check(t.row(4 + y) == page[y], f"row {4 + y}: {t.row(4 + y)!r} != {page[y]!r}")
    for y in list(range(4)) + list(range(20, 25)):
        check(t.row(y) == "", f"row {y} blank")
    check((t.screen.cursor.y, t.screen.cursor.x) == (20, 0), f"cursor at {t.screen.cursor.y},{t.screen.cursor.x}")
    check(not t.screen.cursor.hidden, "cursor shown again")
    check(t.screen.buffer[5][8].fg == "default", "colours reset for the page left behind")


def page_cp437():
    t = Terminal(["--charset", "cp437"], cp437=True)
    at_the_page(t)
    t.type(b"\x1b")
    check(t.wait() == 0, "Esc ends with status 0")
    check("\u2500".encode() not in t.received, "no UTF-8 in cp437 mode")
    page = expected_page()
    for y in range(16):
        shown = bytes(ord(c) for c in t.row(4 + y)).decode("cp437")
        check(shown == page[y], f"row {4 + y}: {shown!r} != {page[y]!r}")


def colors_16():
    t = Terminal(["--terminal-colors", "16", "--keys", "space@0.3s"])
    t.pump_until(2.0)
    check(t.screen.buffer[5][8].fg == "white", f"light grey is ANSI 7: {t.screen.buffer[5][8]}")
    bars = {t.screen.buffer[y][0].bg for y in range(25)}
    check("magenta" in bars, f"the bar in ANSI magenta: {bars}")
    check(b"38;2" not in t.received and b"38;5" not in t.received, "16 colours only")
    t.type(b"\x1b")
    check(t.wait() == 0, "Esc ends with status 0")


def bar_rows(t):
    """Each row's background as (red, green, blue), from column 0."""
    out = []
    for y in range(25):
        bg = t.screen.buffer[y][0].bg
        out.append((0, 0, 0) if bg == "default" else tuple(int(bg[i:i + 2], 16) for i in (0, 2, 4)))
    return out


def bar_sweep():
    t = Terminal(["--keys", "space@0.3s"])
    t.pump_until(1.5)
    centres = []
    for _ in range(12):
        t.pump(0.15)
        rows = bar_rows(t)
        lit = [y for y, c in enumerate(rows) if c != (0, 0, 0)]
        check(all(r == b and g == 0 for r, g, b in rows), f"the bar is magenta: {rows}")
        check(lit and lit == list(range(lit[0], lit[-1] + 1)) and 7 <= len(lit) <= 10,
              f"the bar is one band of 7 to 10 rows: {lit}")
        if lit:
            weight = sum(rows[y][0] for y in lit)
            centres.append(sum(y * rows[y][0] for y in lit) / weight)
            middle = max(lit, key=lambda y: rows[y][0])
            check(abs(middle - centres[-1]) <= 1.5, f"brightest in the middle: {rows}")
    check(max(centres) - min(centres) >= 6, f"the bar sweeps: centres {centres}")
    check(all(0.5 <= c <= 24 for c in centres), f"inside the screen: {centres}")
    t.type(b"\x1b")
    check(t.wait() == 0, "Esc ends with status 0")


def restore(ending, expected_status, at_page=True):
    t = Terminal(["--keys", "space@0.3s"] if at_page else [])
    t.pump_until(1.5)
    check(raw(termios.tcgetattr(t.fd)), "raw mode during the run")
    ending(t)
    check(t.wait() == expected_status, f"status {expected_status}, got {os.waitstatus_to_exitcode(t.status)}")
    check(termios.tcgetattr(t.fd) == t.cooked, "termios as before")
    if expected_status != -signal.SIGHUP:
        check(t.received.endswith(b"\r\n") or b"\x1b[?25h" in t.received[-4000:], "cursor shown again")


def crashed():
    """A signal that ends the process by its default action (here an abort) still gives
    the terminal back."""
    t = Terminal(["--keys", "space@0.3s"])
    t.pump_until(1.5)
    os.kill(t.pid, signal.SIGABRT)
    check(t.wait() == -signal.SIGABRT, f"ends by the signal, got {os.waitstatus_to_exitcode(t.status)}")
    check(termios.tcgetattr(t.fd) == t.cooked, "termios as before")
    check(not t.screen.cursor.hidden, "cursor shown again")


def signalled_twice(signal_number):
    """A second stop signal before the run has acted on the first ends it at once: the
    terminal is still given back."""
    t = Terminal(["--keys", "space@0.3s"])
    t.pump_until(1.5)
    check(raw(termios.tcgetattr(t.fd)) and t.screen.cursor.hidden, "raw, cursor hidden during the run")
    os.kill(t.pid, signal_number)
    t.until_delivered(signal_number)  # two still pending would be one
    os.kill(t.pid, signal_number)
    check(t.wait() == -signal_number, f"ends by the signal, got {os.waitstatus_to_exitcode(t.status)}")
    check(termios.tcgetattr(t.fd) == t.cooked, "termios as before")
    check(not t.screen.cursor.hidden, "cursor shown again")


def suspend():
    t = Terminal(["--keys", "space@0.3s"])
    t.pump_until(1.5)
    t.type(b"\x1a")
    for _ in range(100):
        t.pump(0.05)
        if t.state() == "T":
            break
    check(t.state() == "T", "Ctrl+Z stops the run")
    t.pump(0.3)
    check(termios.tcgetattr(t.fd) == t.cooked, "termios given back while stopped")
    check(not t.screen.cursor.hidden, "cursor shown while stopped")
    t.received.clear()
    os.kill(t.pid, signal.SIGCONT)
    t.pump(1.0)
    check(raw(termios.tcgetattr(t.fd)), "raw again after fg")
    check(b"\x1b[2J" in t.received, "cleared and drawn again after fg")
    check("Jovreharbourne" in t.row(5), f"the page drawn again: {t.row(5)!r}")
    t.type(b"\x1b")
    check(t.wait() == 0, "Esc ends with status 0")
    check(termios.tcgetattr(t.fd) == t.cooked, "termios as before")


def resize():
    t = Terminal(["--keys", "space@0.3s"])
    t.pump_until(1.5)
    t.resize(60, 20)
    t.pump(1.0)
    check(t.row(19).startswith("bbs-intro: the page is 80 x 25; this terminal shows 60 x 20"),
          f"the last row says so: {t.row(19)!r}")
    check(t.row(5) == expected_page()[1][:60].rstrip(), f"the top left of the page: {t.row(5)!r}")
    t.resize(100, 30)
    t.pump(1.0)
    check(t.row(19).startswith("                     Coding:"), f"the whole page again: {t.row(19)!r}")
    t.type(b"\x1b")
    check(t.wait() == 0, "Esc ends with status 0")


def esc_to_end(t, esc_wall_ns):
    """Emulated time from the Esc typed to the run's end, and the run's emulated and wall time."""
    lines = t.log_lines()
    ticks = [(int(l[1]), int(l[2])) for l in lines if l[0] in ("frame", "dropped")]
    end = next(l for l in lines if l[0] == "end")
    before = [v for w, v in ticks if w <= esc_wall_ns]
    esc_virtual = before[-1] if before else ticks[0][1]
    wall_run = (int(end[1]) - ticks[0][0]) / 1e9
    virtual_run = (int(end[2]) - ticks[0][1]) / 1e12
    return (int(end[2]) - esc_virtual) / 1e12, wall_run, virtual_run, int(end[4])


def one_run(bytes_per_second):
    t = Terminal(["--keys", "space@0.5s"])
    t.pump_until(2.5, bytes_per_second)
    esc_at = time.monotonic_ns()
    t.type(b"\x1b")
    # Once the run has ended only the last bytes are left: read them at full speed.
    for _ in range(200):
        t.pump(0.1, bytes_per_second)
        if any(l and l[0] == "end" for l in t.log_lines()):
            break
    check(t.wait() == 0, "Esc ends with status 0")
    return esc_to_end(t, esc_at)


def slow_reader():
    fast, _, _, _ = one_run(None)
    slow, wall, virtual, dropped = one_run(2048)
    print(f"Esc to the end: fast {fast * 1000:.0f} ms, slow {slow * 1000:.0f} ms; "
          f"slow run {virtual:.2f} s emulated in {wall:.2f} s, {dropped} frames dropped")
    check(slow <= fast + 0.1, f"Esc acted on as soon as on a fast terminal ({slow:.3f} s vs {fast:.3f} s)")
    check(abs(wall - virtual) <= 0.25, f"real time kept ({virtual:.2f} s emulated in {wall:.2f} s)")
    check(dropped > 100, f"frames dropped, not queued ({dropped})")


def baud():
    t = Terminal(["--baud", "19200", "--keys", "space@0.3s"])
    t.pump_until(1.0)
    before, start = len(t.received), time.monotonic()
    t.pump(2.0)
    rate = (len(t.received) - before) / (time.monotonic() - start)
    print(f"{rate:.0f} bytes a second at 19200 baud")
    check(1920 * 0.6 <= rate <= 1920 * 1.1, f"the bytes come as a 19200 baud modem sends them: {rate:.0f}/s")
    t.type(b"\x1b")
    check(t.wait() == 0, "Esc ends with status 0")


def door_gone():
    """As a board's door: pipes for standard input and output, no terminal; the caller's end
    of the output closes, and the run ends at once with status 1."""
    run = subprocess.Popen([EXE, "--terminal", "--keys", "space@0.3s"], stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=dict(os.environ, LANG="C.UTF-8", DISPLAY=""))
    shown = pyte.Screen(80, 25)
    stream = pyte.ByteStream(shown)
    end = time.monotonic() + 2.0
    while time.monotonic() < end:
        if select.select([run.stdout], [], [], 0.05)[0]:
            stream.feed(os.read(run.stdout.fileno(), 65536))
    check("Jovreharbourne" in "".join(shown.display), "the page at 80 x 25 through a pipe")
    run.stdout.close()
    try:
        status = run.wait(timeout=10)
    except subprocess.TimeoutExpired:
        run.kill()
        status = None
    err = run.stderr.read().decode()
    check(status == 1, f"status 1 when the caller's end goes away, not {status}")
    check("bbs-intro: lost the terminal" in err, f"says so: {err!r}")


CASES = {
    "page_utf8": page_utf8,
    "page_cp437": page_cp437,
    "colors_16": colors_16,
    "bar_sweep": bar_sweep,
    "restore_esc": lambda: restore(lambda t: t.type(b"\x1b"), 0),
    "restore_ctrl_c": lambda: restore(lambda t: t.type(b"\x03"), -signal.SIGINT, at_page=False),
    "restore_term": lambda: restore(lambda t: os.kill(t.pid, signal.SIGTERM), -signal.SIGTERM),
    "restore_hup": lambda: restore(lambda t: os.kill(t.pid, signal.SIGHUP), -signal.SIGHUP),
    "two_ints": lambda: signalled_twice(signal.SIGINT),
    "two_terms": lambda: signalled_twice(signal.SIGTERM),
    "abort": crashed,
    "suspend": suspend,
    "resize": resize,
    "slow_reader": slow_reader,
    "baud": baud,
    "door_gone": door_gone,
}

CASES[CASE]()
if failures:
    sys.exit(1)
print("ok")
