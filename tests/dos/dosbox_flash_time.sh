#!/usr/bin/env bash
# dosbox_flash_time.sh DOSBOX EXE_DIR BBS-INTRO WORK: times the DOS build's flash to white in
# DOSBox by the BIOS's clock (FLASHMS.EXE, in a DOSBox with no window), against the host's
# flash, seen in its headless frames from the key to the first text frame. Each of the 30
# pauses must last its 15 ms, to within a millisecond, and a flash as long as the host's
# to within 60 ms (DOSBox's DAC ports cost more time than the host's model of them, a
# flash's 30 pauses half a millisecond more each would show, and the BIOS clock ticks
# only every 55 ms).
set -euo pipefail
dosbox="$1"
exe_dir=$(realpath "$2")
host=$(realpath "$3")
work="$4"
rm -rf "$work"
mkdir -p "$work/c" "$work/host-frames"
work=$(realpath "$work")
cd "$work"

# The host: space at frame 70; the flash begins with the next loop iteration (a key is
# looked for every second frame) and ends with the mode set, seen on the next frame.
key_frame=70
"$host" --headless --keys "space@f$key_frame" --until f130 --frames host-frames >/dev/null
png_width() { od -An -tu1 -j16 -N4 "$1" | awk '{ print $3 * 256 + $4 }'; }
text_frame=""  # the first after the key (the run starts on the prompt's text screen)
for ((n = key_frame; n <= 130; n++)); do
  if [ "$(png_width "$(printf 'host-frames/frame-%06d.png' $n)")" = 720 ]; then
    text_frame=$n
    break
  fi
done
[ -n "$text_frame" ] || { echo "the host's run never reached text mode"; exit 1; }
frame_ms() { awk -v n="$1" 'BEGIN { printf "%d", n * 1000 / 70.086 }'; }
host_longest=$(frame_ms $((text_frame - key_frame)))
host_shortest=$(frame_ms $((text_frame - key_frame - 3)))
echo "host: text mode from frame $text_frame, the flash $host_shortest to $host_longest ms"

cp "$exe_dir/FLASHMS.EXE" c/
printf '%s\r\n' '@ECHO OFF' 'FLASHMS.EXE>FLASH.TXT' 'EXIT' >c/RUN.BAT
cat >dosbox.conf <<CONF
[dosbox]
machine=vgaonly
[cpu]
core=normal
cputype=386
cycles=fixed 20000
[mixer]
nosound=true
[autoexec]
mount c "$work/c"
c:
RUN.BAT
CONF
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$dosbox" -conf dosbox.conf \
  >dosbox.log 2>&1 || { echo "DOSBox did not finish (status $?)"; exit 1; }
result=$(tr -d '\r' <c/FLASH.TXT)
flash=$(sed -n 's/^flash //p' <<<"$result")
pauses=$(sed -n 's/^pauses //p' <<<"$result")
if [ -z "$flash" ] || [ -z "$pauses" ]; then echo "FLASHMS.EXE printed \"$result\""; exit 1; fi

failed=0
pause_us=$((pauses * 1000 / 120))
if [ $pause_us -ge 14000 ] && [ $pause_us -le 16000 ]; then
  echo "DOSBox: 120 pauses of 15 ms took $pauses ms, $pause_us us each"
else
  echo "DOSBox: 120 pauses of 15 ms took $pauses ms, $pause_us us each: NOT 15 ms"
  failed=1
fi
per_flash=$((flash / 4))
if [ $per_flash -ge $((host_shortest - 60)) ] && [ $per_flash -le $((host_longest + 60)) ]; then
  echo "DOSBox: a flash took $per_flash ms (four in $flash ms), as long as the host's"
else
  echo "DOSBox: a flash took $per_flash ms (four in $flash ms): NOT the host's $host_shortest to $host_longest ms"
  failed=1
fi
exit $failed
