#!/usr/bin/env bash
# The window under Xvfb, beside its floor measured on this machine (bench/floor/window.cpp):
# for the graphics phase (which changes every frame) and for the text page under the copper
# bar, at the default size (the largest multiple of 640 x 480's 80 x 60 that the 1280 x 1024
# screen has room for: 1280 x 960) and at 640 x 480 (--scale 1):
#   - CPU seconds per wall second of bbs-intro and of the X server, apart and together, over
#     SECONDS of the phase. Floor: floor_window at the same size, sending as many pixels a
#     frame as bbs-intro sent (its median), in one rectangle. Targets (default size, program
#     and server together): graphics at most 0.012, copper at most 0.03, each within 2 times
#     its floor.
#   - exec to the first presented frame (graphics runs). Floor: floor_window's first
#     presentation of its whole window. Target: under 25 ms at the default size.
#   - how far the presentations stray from the 70.09 Hz grid: p99 and worst. Floor:
#     floor_window's, which only sleeps. Target: p99 under 1 ms on a quiet machine.
#   - peak resident memory.
# Every kind of run takes its turn in each of RUNS rounds, each with an X server of its own,
# so that the machine's load falls on all alike; each figure is the median with its spread
# (interquartile range, and the lowest and highest), and the median's ratio to the floor's.
#   bench/window.sh [BUILD_DIR] [SECONDS] [RUNS]
# BBS_WINDOW_ARGS adds options to every bbs-intro run.
set -euo pipefail
build=$(readlink -f "${1:-build}")
seconds=${2:-8}
runs=${3:-5}
python3 - "$build" "$seconds" "$runs" <<'PY'
import os, signal, statistics, subprocess, sys, tempfile, time
build, seconds, runs = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
exe = os.path.join(build, "host", "bbs-intro")
floor = os.path.join(build, "bench", "floor_window")
extra = os.environ.get("BBS_WINDOW_ARGS", "").split()
work = tempfile.mkdtemp(prefix="bbs-window-bench-")

def cpu_s(pid):
    """CPU seconds of every thread of the process so far, to the nanosecond."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended
    return total / 1e9

def peak_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM"):
                return int(line.split()[1]) / 1024
    return 0.0

def xvfb():
    """A server of its own, once it takes connections; the display it picked."""
    for _ in range(5):
        r, w = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp"], pass_fds=(w,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(w)
        display = b""
        while not display.endswith(b"\n"):
            chunk = os.read(r, 64)
            if not chunk:
                break
            display += chunk
        os.close(r)
        if display.strip():
            time.sleep(0.5)  # let it settle
            return server, ":" + display.decode().strip()
        server.wait()  # it could not start (a display taken meanwhile): again
    sys.exit("bench/window.sh: Xvfb does not start")

def once(command, log, warmup):
    """Runs `command` on a fresh server: CPU of it and of the server over `seconds` after
    `warmup`, its peak memory, the exec time and its presentation log."""
    server, display = xvfb()
    env = dict(os.environ, DISPLAY=display, BBS_PRESENT_LOG=log, SDL_VIDEODRIVER="x11")
    exec_ns = time.time_ns()
    program = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL)
    time.sleep(warmup)
    p0, x0, t0 = cpu_s(program.pid), cpu_s(server.pid), time.monotonic()
    time.sleep(seconds)
    p1, x1, t1 = cpu_s(program.pid), cpu_s(server.pid), time.monotonic()
    mem = peak_mib(program.pid)
    program.send_signal(signal.SIGTERM)
    program.wait()
    server.terminate()
    server.wait()
    rows = [tuple(map(int, l.split())) for l in open(log) if l.strip()]
    # Only the presentations of the measured stretch count for pacing and pixels.
    lo, hi = exec_ns + int(warmup * 1e9), exec_ns + int((warmup + seconds) * 1e9)
    steady = [r for r in rows if lo <= r[0] <= hi]
    wall0, virt0 = steady[0][0], steady[0][1]
    offsets = sorted((w - wall0) / 1e6 - (v - virt0) / 1e9 for w, v, *_ in steady[1:])
    middle = offsets[len(offsets) // 2]
    dev = sorted(abs(o - middle) for o in offsets)
    pixels = sorted(r[2] for r in steady if len(r) > 2)
    return dict(program=(p1 - p0) / (t1 - t0), server=(x1 - x0) / (t1 - t0),
                first=(rows[0][0] - exec_ns) / 1e6, p99=dev[min(len(dev) - 1, int(0.99 * len(dev)))],
                worst=dev[-1], mem=mem, frames=len(steady) / (t1 - t0),
                pixels=pixels[len(pixels) // 2] if pixels else 0)

sizes = [("default", [], "1280x960"), ("640x480", ["--scale", "1"], "640x480")]
phases = [("graphics", [], 1.5), ("copper", ["--keys", "space@1s"], 4.0)]
results = {}
for n in range(runs):
    for size, size_args, geometry in sizes:
        for phase, phase_args, warmup in phases:
            log = os.path.join(work, f"{size}-{phase}-{n}.log")
            r = once([exe, "--console", "screen", "--no-page-echo"] + size_args + phase_args + extra,
                     log, warmup)
            f = once([floor, geometry, str(r["pixels"]), str(warmup + seconds + 1), log + ".floor"],
                     log + ".floor", warmup)
            results.setdefault((size, phase), []).append((r, f))

def stats(v):
    q = statistics.quantiles(v, n=4) if len(v) > 1 else [v[0]] * 3
    return statistics.median(v), q[0], q[2], min(v), max(v)

def line(title, got, floor_values, unit, fmt, target=""):
    m, q1, q3, lo, hi = stats(got)
    fm = statistics.median(floor_values)
    ratio = f"{m / fm:6.2f}" if fm > 0 else "     -"
    print(f"  {title:<24} median {m:{fmt}} {unit} (IQR {q1:{fmt}}-{q3:{fmt}}, {lo:{fmt}}-{hi:{fmt}})"
          f"  floor {fm:{fmt}}  ratio {ratio}  {target}")

targets = {("default", "graphics"): "target <= 0.012 and <= 2 x floor",
           ("default", "copper"): "target <= 0.03 and <= 2 x floor"}
print(f"{runs} interleaved rounds of {seconds:g} s each; load average "
      f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs")
for (size, phase), pairs in results.items():
    r = [p for p, _ in pairs]
    f = [q for _, q in pairs]
    print(f"{phase} phase at {size} size: {statistics.median(x['frames'] for x in r):.2f} "
          f"presentations a second, {statistics.median(x['pixels'] for x in r):.0f} pixels "
          f"sent a frame (median), peak memory {statistics.median(x['mem'] for x in r):.1f} MiB")
    line("CPU s/s, program", [x["program"] for x in r], [x["program"] for x in f], "", ".4f")
    line("CPU s/s, X server", [x["server"] for x in r], [x["server"] for x in f], "", ".4f")
    line("CPU s/s, both", [x["program"] + x["server"] for x in r],
         [x["program"] + x["server"] for x in f], "", ".4f", targets.get((size, phase), ""))
    if phase == "graphics":
        line("exec to first frame", [x["first"] for x in r], [x["first"] for x in f], "ms", ".1f",
             "target < 25 ms" if size == "default" else "")
    line("pacing p99", [x["p99"] for x in r], [x["p99"] for x in f], "ms", ".3f", "target < 1 ms")
    line("pacing worst", [x["worst"] for x in r], [x["worst"] for x in f], "ms", ".3f")
PY
