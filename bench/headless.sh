#!/usr/bin/env bash
# Headless figures, each beside its floor measured on this machine (bench/floor/):
#   - a 60 s run (a key at 30 s, Esc at 60 s, no capture, process start included): wall
#     time; floor: an empty C++ program's start plus the floors of the run's frames.
#     Target: under 15 ms. A headless run ends by itself once the page is up and nothing
#     is left to write, so this one emulates the 30 s of the scene and the page's first
#     frames; the figure for the whole 60 s adds 30 s of copper frames at machine_bench's
#     cost.
#   - a copper frame (machine_bench: the intro's own, the bar at every height in turn) and a
#     graphics frame (a 30 s run of the scene alone, less the process start, per frame):
#     host time; floors: the least work of each kind of frame in plain loops. Target: a
#     copper frame under 3 us.
#   - process start (bbs-intro --version): wall time; floor: the empty program.
# The kinds of run take turns, RUNS rounds of each, so that the machine's load falls on
# all alike; each figure is the median with its spread (interquartile range, and the
# lowest and highest), and the median's ratio to the floor's median.
#   bench/headless.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(readlink -f "${1:-build}")
runs=${2:-15}
python3 - "$build" "$runs" <<'PY'
import json, os, statistics, subprocess, sys, time
build, runs = sys.argv[1], int(sys.argv[2])
exe = os.path.join(build, "host", "bbs-intro")
bench = os.path.join(build, "bench")

def wall_ms(args):
    t = time.perf_counter()
    subprocess.run(args, stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - t) * 1000

def copper_frame_ns():
    out = subprocess.run([os.path.join(bench, "machine_bench"), "--benchmark_format=json",
                          "--benchmark_min_time=0.2", "--benchmark_filter=^copper_frame$"],
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out)["benchmarks"][0]["real_time"]

def floors():
    out = subprocess.run([os.path.join(bench, "floor_headless")], capture_output=True, text=True,
                         check=True).stdout
    return {k: float(v) for k, v in (line.split() for line in out.splitlines())}

frames_per_phase = 30 * 70.0863
samples = {k: [] for k in ("run", "run_floor", "full", "full_floor", "start", "start_floor",
                           "copper", "copper_floor", "graphics", "graphics_floor")}

run = [exe, "--headless", "--keys", "space@30s,esc@60s", "--console", "stdout"]
scene = [exe, "--headless", "--keys", "space@31s", "--until", "30s", "--console", "stdout"]
for _ in range(runs):
    samples["run"].append(wall_ms(run))
    start = wall_ms([os.path.join(bench, "floor_start")])
    samples["start_floor"].append(start)
    own_start = wall_ms([exe, "--version"])
    samples["start"].append(own_start)
    samples["graphics"].append((wall_ms(scene) - own_start) * 1000 / frames_per_phase)
    f = floors()
    copper = copper_frame_ns() / 1000
    samples["copper"].append(copper)
    samples["full"].append(samples["run"][-1] + frames_per_phase * copper / 1000)
    samples["copper_floor"].append(f["copper_frame_ns"] / 1000)
    samples["graphics_floor"].append(f["graphics_frame_ns"] / 1000)
    samples["run_floor"].append(start + frames_per_phase * f["graphics_frame_ns"] / 1e6)
    samples["full_floor"].append(start + frames_per_phase * (f["copper_frame_ns"] + f["graphics_frame_ns"]) / 1e6)

def spread(v):
    q = statistics.quantiles(v, n=4) if len(v) > 1 else [v[0]] * 3
    return statistics.median(v), q[0], q[2], min(v), max(v)

def show(title, key, unit, target=None):
    m, q1, q3, lo, hi = spread(samples[key])
    fm = statistics.median(samples[key + "_floor"])
    line = (f"{title:<28} median {m:8.3f} {unit}  (IQR {q1:.3f}-{q3:.3f}, {lo:.3f}-{hi:.3f})"
            f"   floor {fm:8.3f} {unit}   ratio {m / fm:5.2f}")
    if target: line += f"   target {target}"
    print(line)

print(f"{runs} interleaved rounds; load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs")
show("60 s run, key at 30 s", "run", "ms", "< 15 ms")
show("the same with the page to 60 s", "full", "ms")
show("copper frame (machine_bench)", "copper", "us", "< 3 us")
show("graphics frame (30 s run)", "graphics", "us")
show("process start", "start", "ms")
PY
