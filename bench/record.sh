#!/usr/bin/env bash
# A minute of recording in each kind: the run `--keys space@8s,esc@60s` (the scene, then
# the page and the bar for 52 s), recorded at each shape as GIF, MP4, WebM and MKV. Prints
# the file's size, the wall and CPU time of the run and its peak memory. Target: every video
# far smaller than the GIF of the same run, except the lossless MKV; MP4 and MKV faster than
# real time. Needs /usr/bin/time (package time).
#   bench/record.sh [EXECUTABLE] [SHAPES] [KINDS]   (defaults: build/host/bbs-intro, "4:3 native",
#                                                  "gif mp4 webm mkv")
set -euo pipefail
exe=$(readlink -f "${1:-build/host/bbs-intro}")
shapes=${2:-4:3 native}
kinds=${3:-gif mp4 webm mkv}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-7s %-5s %12s %9s %9s %9s\n' shape kind bytes wall_s cpu_s peak_MB
for shape in $shapes; do
  for kind in $kinds; do
    out=$work/run.$kind
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$exe" --headless --keys space@8s,esc@60s \
      --record-shape "$shape" --record "$out" >/dev/null
    read -r wall user sys peak <"$work/time"
    awk -v s="$shape" -v k="$kind" -v b="$(stat -c %s "$out")" -v w="$wall" \
      -v u="$user" -v y="$sys" -v p="$peak" \
      'BEGIN { printf "%-7s %-5s %12d %9.2f %9.2f %9.0f\n", s, k, b, w, u + y, p / 1024 }'
    rm -f "$out"
  done
done
