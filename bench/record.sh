#!/usr/bin/env bash
# Recordings of one run in each kind and size: the run `--keys space@8s,esc@60s` (the
# scene, then the page and the bar), recorded as GIF, MP4, WebM and MKV at each size
# (`default`: each kind's own, MP4 1440x1080 and the rest 720x540; or a --record-size such
# as `4k`). Prints the file's size, the wall and CPU time of the run, its speed against
# the emulated time, its peak memory, and for MP4 and WebM the PSNR of the scene's and the
# page's frames against the lossless MKV of the same run and size (sharp-scaled as they
# are): in RGB, as a player shows it, and in the codec's own BT.709 4:2:0, where only the
# encoder's loss counts (4:2:0 itself costs the page's coloured text some 10 dB in RGB,
# even losslessly).
# Targets: every video far smaller than the GIF; MP4 at the default size faster than real
# time; MP4 and WebM at --quality high above 40 dB in the codec's colours.
# Needs /usr/bin/time (package time) and ffmpeg.
#   bench/record.sh [EXECUTABLE] [SIZES] [KINDS] [KEYS]
#   (defaults: build/host/bbs-intro, "default 4k", "gif mp4 webm mkv", space@8s,esc@60s)
set -euo pipefail
exe=$(readlink -f "${1:-build/host/bbs-intro}")
sizes=${2:-default 4k}
kinds=${3:-gif mp4 webm mkv}
keys=${4:-space@8s,esc@60s}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The scene is the frames before the key (the flash and the mode change after it are
# left out), the page those from two seconds after it on.
key_s=$(sed -E 's/^space@([0-9.]+)s.*/\1/' <<<"$keys")
scene_end=$(awk -v k="$key_s" 'BEGIN { printf "%d", k * 70.086 }')
page_start=$(awk -v k="$key_s" 'BEGIN { printf "%d", (k + 2) * 70.086 }')
length_s=$(sed -E 's/.*esc@([0-9.]+)s.*/\1/' <<<"$keys")

record() {  # record FILE SIZE_OPTION...: the run, timed into $work/time
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$exe" --headless --quiet --keys "$keys" \
    "${@:2}" --record "$1" >/dev/null
}

# psnr A B FORMAT [B_FILTER]: "scene page" in dB, frame by frame in order.
psnr() {
  ffmpeg -v error -i "$1" -i "$2" -lavfi \
    "[0:v]settb=1/70,setpts=N,format=$3[a];[1:v]settb=1/70,setpts=N${4:+,$4},format=$3[b];[a][b]psnr=stats_file=$work/psnr.log" \
    -f null -
  awk -v s="$scene_end" -v p="$page_start" '
    { for (i = 1; i <= NF; i++) { split($i, kv, ":"); v[kv[1]] = kv[2] }
      n = v["n"] - 1
      if (n < s) { a += v["mse_avg"]; na++ } else if (n >= p) { b += v["mse_avg"]; nb++ } }
    function db(m) { return m > 0 ? 10 * log(255 * 255 / m) / log(10) : 99 }
    END { printf "%.1f %.1f", db(a / na), db(b / nb) }' "$work/psnr.log"
}
bt709='scale=out_color_matrix=bt709:out_range=tv:flags=bilinear+accurate_rnd+full_chroma_int'

printf '%-8s %-5s %-9s %10s %8s %8s %7s %8s %13s %13s\n' size kind pixels MB wall_s cpu_s speed \
  peak_MB 'rgb_dB s/p' 'yuv_dB s/p'
for size in $sizes; do
  for kind in $kinds; do
    out=$work/run.$kind
    if [ "$size" = default ]; then opts=(); else opts=(--record-size "$size"); fi
    record "$out" "${opts[@]}"
    read -r wall user sys peak <"$work/time"  # before the references' runs overwrite it
    dims=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 "$out")
    # The lossless reference of the same size and scaling, sharp as MP4 and WebM are (a
    # GIF holds fewer frames, at most 50 a second, so it is not compared frame by frame).
    rgb="-" yuv="-"
    if [ "$kind" = mp4 ] || [ "$kind" = webm ]; then
      ref=$work/ref-$dims.mkv
      [ -e "$ref" ] || record "$ref" --record-size "$dims"
      rgb=$(psnr "$out" "$ref" gbrp)
      yuv=$(psnr "$out" "$ref" yuv420p "$bt709")
    elif [ "$kind" = mkv ]; then
      rgb=lossless
    fi
    awk -v z="$size" -v k="$kind" -v d="$dims" -v b="$(stat -c %s "$out")" -v w="$wall" \
      -v u="$user" -v y="$sys" -v p="$peak" -v l="$length_s" -v r="$rgb" -v q="$yuv" \
      'BEGIN { printf "%-8s %-5s %-9s %10.1f %8.1f %8.1f %6.2fx %8.0f %13s %13s\n",
               z, k, d, b / 1e6, w, u + y, l / w, p / 1024, r, q }'
    rm -f "$out"
  done
done
