#!/usr/bin/env bash
# A long run stays flat: headless runs with 7,000 and with 70,000 frames of the text phase
# (the latter past the wrap of the bar's 16-bit frame counter), with their wall time and
# peak memory. Expect the time to grow tenfold and the memory not at all.
#   bench/long_run.sh [EXECUTABLE]
set -euo pipefail
exe=$(readlink -f "${1:-build/host/bbs-intro}")
for frames in 7000 70000; do
  esc=$(python3 -c "print(f'{2 + $frames / 70.0863:.3f}s')")
  /usr/bin/time -f "$frames text frames: %e s wall, %M KiB peak" \
    "$exe" --headless --console stdout --keys "space@1s,esc@$esc" >/dev/null
done
