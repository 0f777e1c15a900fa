#!/usr/bin/env bash
# dosbox_compare.sh --dosbox DOSBOX --release BBSINTRO.ZIP --exe-dir DIR --host BBS-INTRO
#                   --match DOSBOX_MATCH --work DIR
#
# Runs the release's BBSINTRO.EXE in DOSBox, the independent PC, as its README says
# (`dosbox -conf DOSBOX.CONF` in the unzipped folder), and checks it against the host's
# headless run of the same program: graphics frames, the copper bar's line colours, the
# page's cells, the redirected page's bytes, the exit status and the keys left in the BIOS
# buffer. The program runs three times in one DOS session: from the conf's own autoexec;
# again in the memory that run left behind; and redirected, in memory that DIRTY.EXE has
# filled with A5h bytes. The later runs' frames must be the host's too, which are a fresh
# start's. Prints what matched and what did not; exits 0 only when all of it matched.
#
# DOSBox runs under the X display it is given (Xvfb in the tests) with the release's
# settings (a VGA-only machine, fixed cycles) and, from a second conf of the test's own, a
# plain drawing surface, unscaled screenshots and the batch that follows the conf's run.
# Keys go in with xdotool; pictures are DOSBox's own screenshots, whole frames as it drew
# them. A mapper file of our own binds only Esc, space and Return to the PC's keyboard and
# F12 to the screenshot, so that nothing but the keys we mean can reach the program (a
# Ctrl+F5 whose Ctrl DOSBox missed would put F5 in the key buffer and end the scene).
# A grab is matched against every frame of the host's run, not the one at the same time,
# so a slow or loaded machine changes which frames are grabbed, never whether they match.
set -euo pipefail

while [ $# -gt 0 ]; do
  case "$1" in
    --dosbox) dosbox="$2"; shift 2 ;;
    --release) release="$2"; shift 2 ;;
    --exe-dir) exe_dir="$2"; shift 2 ;;
    --host) host="$2"; shift 2 ;;
    --match) match="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    *) echo "unknown argument $1"; exit 2 ;;
  esac
done
font=/usr/share/consolefonts/default8x16.psf.gz
for f in "$release" "$exe_dir/KEYS.EXE" "$exe_dir/DIRTY.EXE" "$host" "$match" "$font"; do
  [ -e "$f" ] || { echo "missing: $f"; exit 2; }
done
dosbox=$(command -v "$dosbox")
release=$(realpath "$release") exe_dir=$(realpath "$exe_dir")
host=$(realpath "$host") match=$(realpath "$match")
mkdir -p "$work" && work=$(realpath "$work")
[ -n "${DISPLAY:-}" ] || { echo "no X display (run under xvfb-run)"; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is not installed"; exit 2; }

rm -rf "$work"
mkdir -p "$work/c" "$work/captures" "$work/host-frames"
cd "$work"

# ---- The host's side --------------------------------------------------------------------
"$host" --headless --console screen --keys space@6s,esc@10s --frames host-frames >/dev/null
"$host" --headless --console stdout >host-page.txt

# ---- DOSBox's side ----------------------------------------------------------------------
python3 -m zipfile -e "$release" c/
cp "$exe_dir/KEYS.EXE" "$exe_dir/DIRTY.EXE" c/
# DOSBox's own glyphs for codes 20h-FFh, rows of 32 from the top left.
python3 - <<'PY'
codes = bytes(range(0x20, 0x100))
with open("c/CHART.TXT", "wb") as f:
    for row in range(7):
        f.write(codes[32 * row:32 * row + 32] + b"\r\n")
PY
# The batch starts once the conf's autoexec has run the program on the console. Each *.GO
# file tells us how far it has got; the second run is on the console, the third redirected
# after DIRTY.EXE; KEYS.EXE takes out and lists what each run left in the key buffer.
status_lines() {  # run N's status into STATUSN.TXT, its keys into KEYSN.TXT
  printf '%s\r\n' "IF ERRORLEVEL 1 GOTO FAIL$1" "ECHO 0>STATUS$1.TXT" "GOTO KEYS$1" ":FAIL$1" \
    "ECHO not 0>STATUS$1.TXT" ":KEYS$1" "KEYS.EXE>KEYS$1.TXT"
}
{
  printf '%s\r\n' '@ECHO OFF'
  status_lines 1
  printf '%s\r\n' 'CLS' 'TYPE CHART.TXT' 'ECHO x>CHART.GO' 'PAUSE>NUL' 'ECHO x>RUN2.GO' 'BBSINTRO.EXE'
  status_lines 2
  printf '%s\r\n' 'DIRTY.EXE>DIRTY.TXT' 'ECHO x>RUN3.GO' 'BBSINTRO.EXE>PAGE.TXT'
  status_lines 3
  printf '%s\r\n' 'ECHO x>DONE.GO' 'EXIT'
} >c/RUN.BAT
cat >mapper.map <<'MAP'
key_esc "key 27"
key_space "key 32"
key_enter "key 13"
hand_scrshot "key 293"
MAP
cat >test.conf <<CONF
[sdl]
mapperfile=$work/mapper.map
output=surface
fullscreen=false
autolock=false
[dosbox]
captures=$work/captures
[render]
frameskip=0
aspect=false
scaler=none
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[autoexec]
RUN.BAT
CONF
conf_setting() { tr -d '\r' <c/DOSBOX.CONF | sed -n "s/^$1=//p" | head -1; }

start=$(date +%s.%N)
now() { awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { printf "%6.2f", n - s }'; }
log() { echo "$(now) s: $*" >>keys.log; }
: >keys.log

trap 'echo "stopped at line $LINENO: $BASH_COMMAND"; sed "s/^/  /" keys.log' ERR
(cd c && SDL_AUDIODRIVER=dummy exec "$dosbox" -conf DOSBOX.CONF -conf ../test.conf) >dosbox.log 2>&1 &
dosbox_pid=$!
trap 'kill $dosbox_pid 2>/dev/null || true' EXIT

# Waits up to $2 seconds for a file the batch writes (DOS makes the name upper case; a
# local drive may keep it as given).
wait_for() {
  local deadline=$(( $(date +%s) + $2 ))
  while [ ! -e "c/$1" ] && [ ! -e "c/${1,,}" ]; do
    kill -0 $dosbox_pid 2>/dev/null || { echo "DOSBox stopped before $1"; exit 1; }
    [ "$(date +%s)" -lt $deadline ] || { echo "timed out waiting for $1"; exit 1; }
    sleep 0.05
  done
}
file() { if [ -e "c/$1" ]; then cat "c/$1"; else cat "c/${1,,}" 2>/dev/null || true; fi; }
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --class dosbox 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no DOSBox window"; exit 1; }
xdotool windowfocus "$window" 2>/dev/null || true

# A key press. DOSBox may make its window anew when the mode changes, so a refused press is
# sent again to the window found again.
send() {
  local attempt
  for attempt in 1 2 3 4 5; do
    xdotool key --window "$window" "$1" 2>/dev/null && return 0
    sleep 0.1
    window=$(xdotool search --onlyvisible --class dosbox 2>/dev/null | head -1 || true)
  done
  echo "xdotool could not send $1"
  return 1
}
key() {
  send "$1"
  log "key $1"
}
grabs=()
# A screenshot of the next frame DOSBox draws, named for what it should show. DOSBox drops
# a request made while it changes modes, so one that brings nothing within a second is made
# again.
grab() {
  local before after new attempt
  before=$(ls captures | wc -l)
  after=$before
  for attempt in 1 2 3; do
    send F12
    for _ in $(seq 20); do
      after=$(ls captures | wc -l)
      [ "$after" -gt "$before" ] && break 2
      sleep 0.05
    done
  done
  [ "$after" -gt "$before" ] || { echo "DOSBox took no screenshot"; exit 1; }
  new=$(ls -t captures | head -1)
  local size=-1
  while [ "$(stat -c %s "captures/$new")" != "$size" ]; do  # until DOSBox has written it all
    size=$(stat -c %s "captures/$new")
    sleep 0.05
  done
  mv "captures/$new" "captures/$1.png"
  grabs+=("captures/$1.png")
  log "grab $1${attempt:+ (request $attempt)}"
}
at() {  # at SECONDS: sleeps until that long after the run began
  local target=$1
  while awk -v t="$target" -v n="$(now)" 'BEGIN { exit !(n < t) }'; do sleep 0.01; done
}
offset() { awk -v a="$run_start" -v b="$1" 'BEGIN { printf "%.2f", a + b }'; }
png_width() { od -An -tu1 -j16 -N4 "$1" 2>/dev/null | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }

# A run, grabbed: the first grab once the program has switched to mode 13h (640 x 400 as
# DOSBox saves it), the screens of the prompt before it thrown away; more through the fade
# and the loop; space; on the console, the copper bar; Esc.
grabbed_run() {
  local run=$1 n t
  for _ in $(seq 100); do
    grab "$run-graphics-00"
    [ "$(png_width "captures/$run-graphics-00.png")" = 640 ] && break
    unset 'grabs[-1]'
  done
  log "$run: mode 13h"
  run_start=$(now)
  n=1
  for t in 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.3 1.6 2.0 2.5 3.0; do
    at "$(offset $t)"; grab "$(printf '%s-graphics-%02d' "$run" $n)"; n=$((n + 1))
  done
  at "$(offset 3.5)"; key space
  # From the moment space went in, however late a loaded machine made it: the flash takes
  # half a second, and an Esc that comes before the copper bar runs is never seen.
  run_start=$(now)
  if [ "${2:-}" = redirected ]; then  # the page went to the file: no page behind the bar
    for _ in $(seq 100); do  # until text mode (720 x 400), then a little of the bar
      grab "$run-text"
      unset 'grabs[-1]'
      [ "$(png_width "captures/$run-text.png")" = 720 ] && break
    done
    at "$(offset 2.5)"; key Escape
    return
  fi
  n=0
  for t in 2.0 2.25 2.5 2.75 3.0 3.25 3.5 3.75 4.0 4.25 4.5; do
    at "$(offset $t)"; grab "$(printf '%s-copper-%02d' "$run" $n)"; n=$((n + 1))
  done
  at "$(offset 5.0)"; key Escape
}

log "run 1 starts, from DOSBOX.CONF's autoexec"
grabbed_run run1
wait_for CHART.GO 20
sleep 0.5
grab chart
unset 'grabs[-1]'
key Return
wait_for RUN2.GO 10
log "run 2 starts, in the memory run 1 left"
grabbed_run run2
wait_for RUN3.GO 20
log "run 3 starts, redirected, in memory filled with A5h ($(file DIRTY.TXT | tr -d '\r'))"
grabbed_run run3 redirected
wait_for DONE.GO 30
log "done"
for _ in $(seq 50); do kill -0 $dosbox_pid 2>/dev/null || break; sleep 0.1; done

# ---- What matched -----------------------------------------------------------------------
failed=0
echo "DOSBox -conf DOSBOX.CONF: machine=$(conf_setting machine), cycles=$(conf_setting cycles); keys and grabs:"
sed 's/^/  /' keys.log
"$match" --host-frames host-frames --font "$font" --chart captures/chart.png "${grabs[@]}" || failed=1

if cmp -s host-page.txt <(file PAGE.TXT); then
  echo "redirected page: the same $(wc -c <host-page.txt) bytes as the host's"
else
  echo "redirected page: DIFFERS from the host's ($(file PAGE.TXT | wc -c) bytes, host $(wc -c <host-page.txt))"
  failed=1
fi
for run in 1 2 3; do
  status=$(file STATUS$run.TXT | tr -d '\r\n ')
  keys=$(file KEYS$run.TXT | tr -d '\r' | paste -sd, -)
  if [ "$status" = 0 ]; then echo "run $run: exit status 0"; else echo "run $run: exit status NOT 0 ($status)"; failed=1; fi
  # Space (scan code 39h, character 20h), then Esc (01h, 1Bh).
  if [ "$keys" = "39 20,01 1B" ]; then
    echo "run $run: space and Esc left in the BIOS key buffer"
  else
    echo "run $run: keys left in the BIOS buffer: \"$keys\", not space and Esc"
    failed=1
  fi
done
if [ $failed -eq 0 ]; then echo "DOSBox matched the host in everything"; else echo "DOSBox DIFFERED from the host"; fi
exit $failed
