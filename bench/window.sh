#!/usr/bin/env bash
# The window's cost and pacing under Xvfb: runs bbs-intro in a window for a while (the
# graphics phase, which changes every frame) and reports CPU seconds per wall second, peak
# resident memory, the time from exec to the first presented frame, and how far the
# presentations stray from the 70.09 Hz grid. Targets: <= 0.02 CPU s/s, first frame within
# 50 ms, p99 deviation under 1 ms.
#   bench/window.sh [EXECUTABLE] [SECONDS] [RUNS]
# BBS_WINDOW_ARGS adds options ("--scale 1"; "--keys space@1s" measures the text page).
# Each run has an X server of its own. A shared machine is noisy: with RUNS > 1 the figures
# of every run are shown, then the best of each (the lowest cost, the earliest first frame,
# the smallest p99), which is what a quiet machine would give.
set -euo pipefail
exe=$(readlink -f "${1:-build/host/bbs-intro}")
seconds=${2:-20}
runs=${3:-1}
work=$(mktemp -d)
xvfb=
trap 'if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; fi; rm -rf "$work"' EXIT

run_once() {  # writes $work/run-N.txt: cpu_ticks ticks rss_kb start_ns, and $work/present-N.log
  local n=$1 display
  # The server picks a free display and names it once it takes connections; no client
  # connects before the one measured.
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  display=:$(cat "$work/display")
  sleep 1  # and let it settle

  local start_ns pid
  start_ns=$(date +%s%N)
  # shellcheck disable=SC2086  # BBS_WINDOW_ARGS is a list of options
  DISPLAY=$display BBS_PRESENT_LOG="$work/present-$n.log" "$exe" --console screen ${BBS_WINDOW_ARGS:-} >/dev/null &
  pid=$!
  sleep "$seconds"
  local stat
  read -r -a stat < "/proc/$pid/stat"
  echo "$((stat[13] + stat[14])) $(getconf CLK_TCK) $(awk '/VmHWM/ {print $2}' "/proc/$pid/status") $start_ns" > "$work/run-$n.txt"
  kill -TERM "$pid"
  wait "$pid" || true
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=
}

for n in $(seq "$runs"); do run_once "$n"; done

python3 - "$work" "$seconds" "$runs" <<'PY'
import sys
work, seconds, runs = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
results = []
for n in range(1, runs + 1):
    cpu_ticks, ticks, rss_kb, start_ns = map(int, open(f"{work}/run-{n}.txt").read().split())
    rows = [tuple(map(int, line.split())) for line in open(f"{work}/present-{n}.log") if line.strip()]
    wall0, virt0 = rows[0]
    # Each presentation's offset from the 70.09 Hz grid of the frames' virtual times, taken
    # around the run's median offset (the grid's phase is the pacer's anchor, not a figure).
    offsets = sorted(((w - wall0) - (v - virt0) / 1000) / 1e6 for w, v in rows[1:])
    middle = offsets[len(offsets) // 2]
    dev = sorted(abs(o - middle) for o in offsets)
    p = lambda q: dev[min(len(dev) - 1, int(q * len(dev)))]
    results.append(dict(frames=len(rows), cpu=cpu_ticks / ticks / seconds, rss=rss_kb / 1024,
                        first=(wall0 - start_ns) / 1e6, median=p(0.5), p99=p(0.99), max=dev[-1]))

def show(r, title=""):
    if title: print(title)
    print(f"frames presented:        {r['frames']} in {seconds:.0f} s ({r['frames'] / seconds:.2f} a second)")
    print(f"CPU seconds per second:  {r['cpu']:.4f}")
    print(f"peak resident memory:    {r['rss']:.1f} MiB")
    print(f"exec to first frame:     {r['first']:.1f} ms")
    print(f"deviation from the grid: median {r['median']:.3f} ms, p99 {r['p99']:.3f} ms, max {r['max']:.3f} ms")

if runs == 1:
    show(results[0])
else:
    for n, r in enumerate(results, 1):
        print(f"run {n}: {r['frames']} frames, CPU {r['cpu']:.4f} s/s, {r['rss']:.1f} MiB, "
              f"first frame {r['first']:.1f} ms, p99 {r['p99']:.3f} ms, max {r['max']:.3f} ms")
    best = {k: (max if k == 'frames' else min)(r[k] for r in results) for k in results[0]}
    show(best, f"best of {runs}:")
PY
