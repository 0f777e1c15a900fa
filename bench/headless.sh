#!/usr/bin/env bash
# Wall time of a headless run of 60 s of emulated time (a key at 30 s, Esc at 60 s), no
# capture, process start included. Target: at most 60 ms, 1000 times real time.
#   bench/headless.sh [EXECUTABLE] [RUNS]
set -euo pipefail
exe=$(readlink -f "${1:-build/host/bbs-intro}")
runs=${2:-20}
python3 - "$exe" "$runs" <<'PY'
import subprocess, sys, time
exe, runs = sys.argv[1], int(sys.argv[2])
def once(args):
    t = time.perf_counter()
    subprocess.run([exe] + args, stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - t) * 1000
run = ["--headless", "--keys", "space@30s,esc@60s", "--console", "stdout"]
times = sorted(once(run) for _ in range(runs))
start = sorted(once(["--version"]) for _ in range(runs))
print(f"60 s emulated, headless:  median {times[len(times)//2]:.1f} ms, best {times[0]:.1f} ms over {runs} runs")
print(f"process start (--version): median {start[len(start)//2]:.1f} ms")
print(f"speed: {60000 / times[len(times)//2]:.0f} times real time")
PY
