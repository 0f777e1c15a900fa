#!/usr/bin/env python3
"""The page copied to the terminal as a run ends, in a pseudo-terminal of a chosen width:
in the locale's character set, each row cut to the width, after every kind of end once
the page is up, and not before it is.
    page_echo_test.py BBS_INTRO"""
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

EXE = sys.argv[1]
failures = []


# Asks the intro's window to close, as a window manager's close button does (through
# Debian's python3-xlib, which the system's Python has).
# It waits for the window to appear, then for the page to be up in it (2.5 s: the key is at
# 0.3 s and the window keeps real time).
CLOSE_WINDOW = """
import time
from Xlib import X, display, protocol
d = display.Display()
atom = d.intern_atom
def windows(w):
    yield w
    for c in w.query_tree().children:
        yield from windows(c)
def intro():
    return [w for w in windows(d.screen().root) if 'JOVRE' in (w.get_wm_name() or '')]
for _ in range(400):
    if intro():
        break
    time.sleep(0.05)
time.sleep(2.5)
# Asked again every half second until the window is gone, so that a close the intro missed
# under load does not leave it running.
for _ in range(60):
    found = intro()
    if not found:
        break
    for w in found:
        w.send_event(protocol.event.ClientMessage(window=w, client_type=atom('WM_PROTOCOLS'),
            data=(32, [atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0])))
    d.flush()
    time.sleep(0.5)
"""


def close_window(display):
    subprocess.run(["/usr/bin/python3", "-c", CLOSE_WINDOW], check=True,
                   env=dict(os.environ, DISPLAY=display))


def run(args, lang="C.UTF-8", columns=80, interrupt_after=None, env_extra=None, then=None):
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    env = dict(os.environ, LC_ALL=lang, **(env_extra or {}))
    p = subprocess.Popen([EXE] + args, stdin=subprocess.DEVNULL, stdout=slave,
                         stderr=subprocess.DEVNULL, env=env)
    os.close(slave)
    if interrupt_after:
        time.sleep(interrupt_after)
        if then:
            then()
        else:
            p.send_signal(signal.SIGINT)
    out = b""
    deadline = time.monotonic() + 60  # a run that goes on fails here, not at ctest's limit
    while True:
        ready, _, _ = select.select([master], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            p.kill()
            p.wait()
            os.close(master)
            check(f"{' '.join(args)}: ended within 60 s", False, out)
            return None, out
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the other end closed
            break
        if not chunk:
            break
        out += chunk
    status = p.wait(timeout=60)
    os.close(master)
    # As a shell reports it: a run stopped by a signal ends by that signal (after writing
    # what it had), which Python gives as minus the signal's number. An exit with 128 + N
    # would look the same to a shell but is not the signal's ending: it is kept apart.
    if status < 0:
        status = 128 - status
    elif status >= 128:
        status = f"exit({status}), not ended by a signal"
    return status, out.replace(b"\r\n", b"\n")


def start_xvfb():
    """An X server of the test's own: Xvfb picks a free display and names it once it takes
    connections. Tried again when it does not come up (another server took the number)."""
    for _ in range(3):
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp", "-noreset"], pass_fds=(w,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        named = b""
        while not named.endswith(b"\n"):
            chunk = os.read(r, 64)
            if not chunk:
                break
            named += chunk
        os.close(r)
        display = ":" + named.decode().strip()
        if named.strip() and subprocess.run(["xdpyinfo", "-display", display],
                                            stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL).returncode == 0:
            return xvfb, display
        xvfb.terminate()
        xvfb.wait()
    sys.exit("FAIL: Xvfb did not come up")


def check(what, condition, out=b""):
    if not condition:
        failures.append(what)
        print("FAIL:", what, out[-300:])


def echoed(out):
    return b"Coding: Flintz" in out  # within the first 40 columns


with tempfile.TemporaryDirectory() as work:
    status, out = run(["--headless", "--keys", "space@1s"])
    check("a run that ends by itself: status 0", status == 0)
    check("UTF-8: the page's half blocks", "\u2580".encode() in out and echoed(out))
    check("UTF-8: no row wider than 80", all(len(l) <= 80 for l in out.decode().split("\n")))

    status, out = run(["--headless", "--keys", "space@1s"], lang="C")
    check("C locale: the page in plain ASCII", echoed(out) and all(b < 0x80 for b in out))
    check("C locale: stand-ins for the half blocks", b'""""' in out)

    status, out = run(["--headless", "--keys", "space@1s"], columns=40)
    rows = out.decode().split("\n")
    check("40 columns: every row cut to 40", echoed(out) and all(len(r) <= 40 for r in rows))
    check("40 columns: no row dropped", len(rows) >= 20)

    shot = os.path.join(work, "late.png")
    status, out = run(["--headless", "--keys", "space@1s", "--until", "3s",
                       "--screenshot", "5s=" + shot])
    check("stopped at --until with the page up: echoed", echoed(out))
    status, out = run(["--headless", "--keys", "space@1s", "--until", "0.5s"])
    check("stopped before the page: nothing echoed", out == b"")

    # A screenshot far off keeps the run going, cheaply: the page is soon up.
    status, out = run(["--headless", "--keys", "space@1s", "--until", "1440m",
                       "--screenshot", "1439m=" + shot], interrupt_after=3)
    check("Ctrl+C: status 130", status == 130, str(status).encode())
    check("Ctrl+C with the page up: echoed", echoed(out), out)

    # The window, closed once the page is up, on an X server of the test's own.
    xvfb, display = start_xvfb()
    try:
        status, out = run(["--keys", "space@0.3s"], env_extra={"DISPLAY": display},
                          interrupt_after=0.1, then=lambda: close_window(display))
        check("closing the window: status 0", status == 0, str(status).encode())
        check("closing the window with the page up: echoed", echoed(out), out)
    finally:
        xvfb.terminate()
        xvfb.wait()

sys.exit(1 if failures else 0)
