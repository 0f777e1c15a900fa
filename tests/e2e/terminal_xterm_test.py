#!/usr/bin/python3
"""The intro in a real xterm on an X server of its own: screenshots of the scene and of the
page, with the logo's gold where the logo is and the copper bar's magenta behind the page.
    terminal_xterm_test.py BBS_INTRO symbols|sixel      (run under xvfb-run)"""
import os
import subprocess
import sys
import tempfile
import time

EXE, MODE = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def grab(path):
    subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:" + path], check=True)
    with open(path, "rb") as f:
        data = f.read()
    fields = data.split(maxsplit=4)  # P6 width height max pixels
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[len(data) - width * height * 3:]


def pixels_where(shot, test):
    width, height, rgb = shot
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            i = 3 * (y * width + x)
            if test(rgb[i], rgb[i + 1], rgb[i + 2]):
                yield x, y


def gold(r, g, b):
    return r > 150 and g > 90 and b < 90 and r > g


def magenta(r, g, b):
    return r > 90 and b > 90 and g < 40 and abs(r - b) < 40


def log_lines(path):
    with open(path) as f:
        return [line.split() for line in f if line.strip()]


def wait_for_time(path, seconds, deadline):
    """Until the run's emulated time passes `seconds` (it keeps the wall clock)."""
    while time.monotonic() < deadline:
        frames = [l for l in log_lines(path) if l[0] in ("frame", "dropped")]
        if frames and int(frames[-1][2]) >= seconds * 1e12:
            return True
        time.sleep(0.05)
    check(False, f"the run never reached {seconds} s")
    return False


work = tempfile.mkdtemp()
log = os.path.join(work, "terminal.log")
env = dict(os.environ, COLORTERM="truecolor", LANG="C.UTF-8", LC_ALL="C.UTF-8", BBS_TERMINAL_LOG=log)
xterm = ["xterm", "-geometry", "100x32+0+0", "-fa", "Monospace", "-fs", "10", "-bg", "black"]
if MODE == "sixel":
    xterm += ["-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256"]
run = subprocess.Popen(xterm + ["-e", EXE, "--terminal", "--keys", "space@4s,esc@9s"], env=env)
deadline = time.monotonic() + 60
while not os.path.exists(log) and time.monotonic() < deadline:
    time.sleep(0.05)

if wait_for_time(log, 3.0, deadline):
    lines = log_lines(log)
    columns, rows = (int(v) for v in next(l for l in lines if l[0] == "size")[3:5])
    width_px, height_px = (int(v) for v in next(l for l in lines if l[0] == "pixels")[3:5])
    check(("images" if MODE == "sixel" else "symbols") in (l[0] for l in lines),
          f"the run chose {MODE}")
    cell_w, cell_h = width_px / columns, height_px / rows
    scene = grab(os.path.join(work, "scene.ppm"))
    spots = list(pixels_where(scene, gold))
    check(len(spots) > 500, f"the logo's gold shows ({len(spots)} pixels)")
    if spots:
        # The picture is 4:3 from the top left, as tall as the terminal; in it the logo
        # lies across the middle of the upper half (320 x 200: x 60-260, y 40-100).
        picture_h = rows * cell_h if MODE == "symbols" else (rows - 1) * cell_h
        picture_w = picture_h * 4 / 3
        xs, ys = [x for x, _ in spots], [y for _, y in spots]
        cx, cy = sum(xs) / len(xs) / picture_w, sum(ys) / len(ys) / picture_h
        print(f"gold at {cx:.2f}, {cy:.2f} of the picture")
        check(0.35 < cx < 0.65 and 0.15 < cy < 0.45, f"the gold where the logo is: {cx:.2f}, {cy:.2f}")
    purple = sum(1 for _ in pixels_where(scene, magenta))  # a few stars are
    check(purple < 200, f"no magenta band in the scene ({purple} pixels)")

if wait_for_time(log, 6.5, deadline):
    page = grab(os.path.join(work, "page.ppm"))
    spots = list(pixels_where(page, magenta))
    check(len(spots) > 2000, f"the copper bar's magenta shows ({len(spots)} pixels)")
    if spots:
        ys = [y for _, y in spots]
        # The bar sweeps within the page's 25 rows, the full width of its 80 columns.
        check(max(ys) < 25 * cell_h + 4, f"the bar inside the page's rows (to {max(ys)} px)")
        check(max(x for x, _ in spots) > 75 * cell_w, "the bar as wide as the page")
        check(min(ys) > cell_h / 2, "the bar below the first line")
    check(not any(pixels_where(page, gold)), "no gold on the page")

try:
    run.wait(timeout=max(1, deadline - time.monotonic()))
except subprocess.TimeoutExpired:
    run.kill()
    check(False, "xterm did not end")
if failures:
    sys.exit(1)
print("ok")
