#!/usr/bin/env bash
# The intro in a terminal: what a caller costs a board. bbs-intro --terminal runs in a
# pseudo-terminal read as fast as it writes, with the keys space@8s,esc@16s: the graphics
# phase (1 to 7.5 s) and the page under the copper bar (9.5 to 15.5 s), at 80 x 25 and at
# 160 x 50. For each: bytes a second sent, and CPU seconds a second of bbs-intro (all its
# threads). Beside it, libchafa's own player (the chafa command line, Debian package
# `chafa`) showing the GIF of the same run at the same size, in the same windows of time.
# Target: at most 0.02 CPU-s/s a caller at 80 x 25 (one core serving 50 callers).
# Each figure is the median of RUNS runs, with the lowest and highest.
#   bench/terminal.sh [BUILD_DIR] [RUNS]
# BBS_TERMINAL_ARGS adds options to every bbs-intro run (--terminal-colors 256, --charset
# cp437, --terminal-fps 35, ...).
set -euo pipefail
build=$(readlink -f "${1:-build}")
runs=${2:-3}
command -v chafa >/dev/null || { echo "bench/terminal.sh: needs the chafa command (apt install chafa)" >&2; exit 2; }
/usr/bin/python3 - "$build" "$runs" <<'PY'
import fcntl, os, select, statistics, struct, subprocess, sys, tempfile, termios, time
build, runs = sys.argv[1], int(sys.argv[2])
exe = os.path.join(build, "host", "bbs-intro")
extra = os.environ.get("BBS_TERMINAL_ARGS", "").split()
keys = "space@8s,esc@16s"
phases = {"graphics": (1.0, 7.5), "page": (9.5, 15.5)}
tick = os.sysconf("SC_CLK_TCK")

work = tempfile.mkdtemp(prefix="bbs-bench-terminal-")
gif = os.path.join(work, "run.gif")
subprocess.run([exe, "--headless", "--keys", keys, "--record", gif], check=True,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick


def one_run(argv, columns, rows):
    """Bytes/s and CPU-s/s in each phase, timed from the start of the process."""
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    env = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor", LANG="C.UTF-8")
    env.pop("DISPLAY", None)
    start = time.monotonic()
    p = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL, env=env,
                         start_new_session=True)
    os.close(slave)
    marks = sorted((t, name, edge) for name, (a, b) in phases.items() for t, edge in ((a, 0), (b, 1)))
    got, seen = 0, {}
    while p.poll() is None or select.select([master], [], [], 0)[0]:
        now = time.monotonic() - start
        while marks and now >= marks[0][0]:
            _, name, edge = marks.pop(0)
            try:
                seen[(name, edge)] = (now, got, cpu_seconds(p.pid))
            except OSError:
                pass
        if now > 17.5:  # chafa plays the GIF's last frame on: the run is over
            p.kill()
        if select.select([master], [], [], 0.01)[0]:
            try:
                got += len(os.read(master, 1 << 16))
            except OSError:
                break
    p.wait()
    os.close(master)
    out = {}
    for name in phases:
        if (name, 0) in seen and (name, 1) in seen:
            (t0, b0, c0), (t1, b1, c1) = seen[(name, 0)], seen[(name, 1)]
            out[name] = ((b1 - b0) / (t1 - t0), (c1 - c0) / (t1 - t0))
    return out


def summary(values, fmt):
    return f"{fmt(statistics.median(values))} ({fmt(min(values))}-{fmt(max(values))})"


for columns, rows in ((80, 25), (160, 50)):
    players = {
        "bbs-intro": [exe, "--terminal", "--keys", keys] + extra,
        "chafa": ["chafa", "--size", f"{columns}x{rows}", "--format", "symbols", "--colors", "full", gif],
    }
    results = {name: [] for name in players}
    for _ in range(runs):
        for name, argv in players.items():  # taking turns, so that load falls on both
            results[name].append(one_run(argv, columns, rows))
    print(f"{columns} x {rows}:")
    for phase in phases:
        for name in players:
            got = [r[phase] for r in results[name] if phase in r]
            if not got:
                continue
            rate = summary([g[0] for g in got], lambda v: f"{v / 1000:.0f} KB/s")
            cpu = summary([g[1] for g in got], lambda v: f"{v:.3f}")
            print(f"  {phase:9} {name:10} {rate:28} CPU-s/s {cpu}")
PY
