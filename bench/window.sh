#!/usr/bin/env bash
# The window's cost and pacing under Xvfb: runs bbs-intro in a window for a while (the
# graphics phase, which changes every frame) and reports CPU seconds per wall second, peak
# resident memory, the time from exec to the first presented frame, and how far the
# presentations stray from the 70.09 Hz grid. Targets: <= 0.02 CPU s/s, first frame within
# 50 ms, p99 deviation under 1 ms.
#   bench/window.sh [EXECUTABLE] [SECONDS]      (BBS_WINDOW_ARGS="--scale 1" adds options)
set -euo pipefail
exe=$(readlink -f "${1:-build/host/bbs-intro}")
seconds=${2:-20}
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1

start_ns=$(date +%s%N)
DISPLAY=$display BBS_PRESENT_LOG="$work/present.log" "$exe" --console screen ${BBS_WINDOW_ARGS:-} >/dev/null &
pid=$!
sleep "$seconds"
read -r -a stat < "/proc/$pid/stat"
ticks=$(getconf CLK_TCK)
cpu_ticks=$((stat[13] + stat[14]))
rss_kb=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
kill -TERM "$pid"
wait "$pid" || true

python3 - "$work/present.log" "$start_ns" "$cpu_ticks" "$ticks" "$seconds" "$rss_kb" <<'PY'
import sys
log, start_ns, cpu_ticks, ticks, seconds, rss_kb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6])
rows = [tuple(map(int, line.split())) for line in open(log) if line.strip()]
wall0, virt0 = rows[0]
# Each presentation's offset from the 70.09 Hz grid of the frames' virtual times, taken
# around the run's median offset (the grid's phase is the pacer's anchor, not a figure).
offsets = sorted(((w - wall0) - (v - virt0) / 1000) / 1e6 for w, v in rows[1:])
middle = offsets[len(offsets) // 2]
dev = sorted(abs(o - middle) for o in offsets)
p = lambda q: dev[min(len(dev) - 1, int(q * len(dev)))]
print(f"frames presented:        {len(rows)} in {seconds:.0f} s ({len(rows) / seconds:.2f} a second)")
print(f"CPU seconds per second:  {cpu_ticks / ticks / seconds:.4f}")
print(f"peak resident memory:    {rss_kb / 1024:.1f} MiB")
print(f"exec to first frame:     {(wall0 - start_ns) / 1e6:.1f} ms")
print(f"deviation from the grid: median {p(0.5):.3f} ms, p99 {p(0.99):.3f} ms, max {dev[-1]:.3f} ms")
PY
