#!/usr/bin/env python3
"""What a recording run says on standard error, in a pseudo-terminal: a progress line
redrawn in place while it records (never wider than the terminal), and at the end a line
for each file written with its size, a recording's with its length, also after Ctrl+C.
--quiet says nothing, nor does a run whose standard error is not a terminal.
    progress_test.py BBS_INTRO FFPROBE"""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

EXE, FFPROBE = os.path.abspath(sys.argv[1]), sys.argv[2]
failures = []
# The recordings are small: what is checked is what the run says of them.
SMALL = ["--headless", "--keys", "", "--record-size", "320x240"]
PROGRESS = re.compile(rb"\r([^\r\x1b]*)\x1b\[K")


def check(what, condition, out=b""):
    if not condition:
        failures.append(what)
        print("FAIL:", what, out[-400:] if isinstance(out, bytes) else out)


def run(args, columns=80, interrupt_when=None, stderr_tty=True, cwd=None):
    """Runs bbs-intro with standard error on a pseudo-terminal of `columns` (or a pipe),
    standard output to /dev/null; sends SIGINT once `interrupt_when(stderr so far)` holds.
    Returns (status as a shell gives it, what standard error got)."""
    master, slave = pty.openpty() if stderr_tty else os.pipe()
    if stderr_tty:
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    p = subprocess.Popen([EXE] + args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=slave, cwd=cwd)
    os.close(slave)
    out, interrupted = b"", False
    deadline = time.monotonic() + 90  # a run that goes on fails here, not at ctest's limit
    while True:
        ready, _, _ = select.select([master], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            p.kill()
            check(f"{' '.join(args)}: ended within 90 s", False, out)
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the other end closed
            break
        if not chunk:
            break
        out += chunk
        if interrupt_when and not interrupted and interrupt_when(out):
            p.send_signal(signal.SIGINT)
            interrupted = True
    status = p.wait(timeout=60)
    os.close(master)
    return (128 - status if status < 0 else status), out


def size_text(n):
    if n < 1000:
        return f"{n} B"
    if n < 1000_000:
        return f"{n / 1e3:.1f} kB"
    return f"{n / 1e6:.1f} MB"


def length(path):
    return float(subprocess.run([FFPROBE, "-v", "error", "-show_entries", "format=duration",
                                 "-of", "csv=p=0", path], capture_output=True,
                                text=True).stdout)


def after_progress(out):
    """What follows the last progress line and the clearing of it."""
    return out[out.rfind(b"\r\x1b[K") + 4:] if b"\r\x1b[K" in out else out


with tempfile.TemporaryDirectory() as work:
    video, shot = os.path.join(work, "run.mp4"), os.path.join(work, "shot.png")

    # Interrupted once the line has been drawn a few times: it counts up to the end it
    # knows, and gives way to the closing line, which says how it ended.
    status, out = run(SMALL + ["--until", "1000s", "--record", "run.mp4"], cwd=work,
                      interrupt_when=lambda o: len(PROGRESS.findall(o)) >= 3)
    check("Ctrl+C: ended by SIGINT", status == 130, str(status))
    lines = [m for m in PROGRESS.findall(out) if m]
    check("Ctrl+C: progress lines drawn", len(lines) >= 3, out)
    form = re.compile(rb"run.mp4: ([0-9.]+) s / 1000.0 s, [0-9.]+ [kMG]?B, [0-9.]+x real time$")
    check("progress: where it is / --until, the size, the speed",
          lines and all(form.match(l) for l in lines), out)
    shown = [float(form.match(l).group(1)) for l in lines if form.match(l)]
    check("progress: the time goes on", shown == sorted(shown) and len(set(shown)) > 1, out)
    closing = f"run.mp4: {length(video):.1f} s, {size_text(os.path.getsize(video))}, " \
              "ended by Ctrl+C\r\n"
    check("Ctrl+C: the closing line names the file, its length and size",
          after_progress(out).decode() == closing, out)

    # The line never wraps, which would leave each redraw on a line of its own.
    status, out = run(SMALL + ["--until", "1000s", "--record", video], columns=30,
                      interrupt_when=lambda o: len(PROGRESS.findall(o)) >= 2)
    lines = [m for m in PROGRESS.findall(out) if m]
    check("30 columns: lines drawn, each cut to 29",
          len(lines) >= 2 and all(len(m) == 29 for m in lines), out)

    # A run that ends by itself: a line for each file, a screenshot's with its size.
    status, out = run(SMALL + ["--until", "2s", "--screenshot", "1s=" + shot,
                               "--record", video])
    check("until: status 0", status == 0, str(status))
    expected = f"{shot}: {size_text(os.path.getsize(shot))}\r\n" \
               f"{video}: 2.0 s, {size_text(os.path.getsize(video))}\r\n"
    check("until: the closing lines", after_progress(out).decode() == expected, out)

    # --quiet, and standard error that is not a terminal: nothing at all.
    for args, tty, what in [(["--quiet"], True, "--quiet"), (["-q"], True, "-q"),
                            ([], False, "a pipe")]:
        status, out = run(SMALL + args + ["--until", "2s", "--record", video], stderr_tty=tty)
        check(f"{what}: status 0", status == 0, str(status))
        check(f"{what}: nothing on standard error", out == b"", out)

sys.exit(1 if failures else 0)
