#!/usr/bin/env bash
# The real window under Xvfb, driven the way a person drives it: xdotool types the keys,
# the screen is read back with xwd. Usage: window_test.sh BBS_INTRO CASE
#   keys     a key after 3 s leaves the scene, Esc 2 s later ends the page: status 0,
#            the scene and then the page on the screen, and no frame shown before its
#            time (the emulated time shown never runs ahead of the wall clock)
#   close    closing the window mid-run ends it at once with status 0, and the
#            recording it was making is a whole GIF
#   close_vsync  the same with --vsync, where the program runs on a thread of its own
#   sigterm  SIGTERM during a headless --record leaves a whole GIF or none, no temp file,
#            and status 143 (128 + the signal)
#   sigint   Ctrl+C (SIGINT) in the window ends the run with status 130, the recording whole
#   fullscreen     --fullscreen on a 1280x800 screen with no window manager: the page fills
#                  the screen's height at 4:3, centred, black bars at the sides; F11 gives
#                  the window back at its own size, and F11 again covers the screen again
#   fullscreen_wm  the same under a window manager (openbox)
#   size     on a 1366x768 screen the window opens at 960x720, the largest 4:3 that fits,
#            and --scale 2 (1280x960) opens there too, saying so in one line
#   size_wm  on a 1920x1080 screen under a window manager (openbox), the window and its
#            frame (title bar, borders) are wholly on the screen: the largest 4:3 that fits
#            with the frame, by default and for a --scale 3 that does not fit, which says so
#            in one line
#   f12      F12 saves one screenshot in --screenshot-dir (made for it) at --shape and
#            names it in one line on stderr; the PC never sees the key
set -euo pipefail
exe=$1
case_name=$2
work=$(mktemp -d)
# shellcheck source=tests/support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
wm_pid=
cleanup() { [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

start_display() { start_xvfb "$work" 1024x768x24; }

# Counts the pixels of a screen grab (PPM) that match a test on r, g, b.
count_pixels() {  # file python-expression
  python3 - "$1" "$2" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
# binary PPM: P6\n<w> <h>\n<max>\n<bytes>
parts = data.split(b'\n', 3)
w, h = map(int, parts[1].split())
px = parts[3]
test = eval('lambda r, g, b: ' + sys.argv[2])
print(sum(1 for i in range(0, w * h * 3, 3) if test(px[i], px[i + 1], px[i + 2])))
PY
}

grab() { import -window root -display "$DISPLAY" -depth 8 ppm:"$1"; }

# Asks the window to close, as a window manager does when its close button is clicked.
close_window() {
  /usr/bin/python3 - <<'PY'
from Xlib import X, display, protocol
d = display.Display()
root = d.screen().root
atom = d.intern_atom
def windows(w):
    yield w
    for c in w.query_tree().children:
        yield from windows(c)
for w in windows(root):
    name = w.get_wm_name() or ''
    if 'JOVRE' in name:
        ev = protocol.event.ClientMessage(window=w, client_type=atom('WM_PROTOCOLS'),
                                          data=(32, [atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0]))
        w.send_event(ev)
d.flush()
PY
}

start_openbox() {
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
  sleep 1  # it names itself before it is ready to manage windows
}

wait_window() {
  for _ in $(seq 100); do
    xdotool search --name "JOVRE" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  fail "no window appeared"
}

gif_is_whole() {  # a GIF that decodes to the end, or no file at all
  [ -e "$1" ] || return 0
  python3 - "$1" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
assert d[:6] == b'GIF89a', 'not a GIF'
assert d.endswith(b';'), 'no trailer: the GIF was cut off'
PY
}

case "$case_name" in
keys)
  start_display
  BBS_PRESENT_LOG="$work/present.log" "$exe" --console screen --no-page-echo >/dev/null 2>"$work/err" &
  pid=$!
  wait_window
  sleep 3
  grab "$work/scene.ppm"
  gold=$(count_pixels "$work/scene.ppm" 'r > 150 and g > 100 and b < 90')
  [ "$gold" -gt 2000 ] || fail "no gold logo on the screen ($gold pixels)"
  xdotool key space
  sleep 2
  grab "$work/page.ppm"
  grey=$(count_pixels "$work/page.ppm" 'r == g == b and r > 150')
  magenta=$(count_pixels "$work/page.ppm" 'r > 100 and g < 30 and b > 100')
  [ "$grey" -gt 2000 ] || fail "no page text on the screen ($grey pixels)"
  [ "$magenta" -gt 2000 ] || fail "no copper bar on the screen ($magenta pixels)"
  xdotool key Escape
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err")"
  # A busy machine may show frames late, never early: from the first frame to the last,
  # the emulated time shown is at most the wall time that passed (and the half second
  # allows for the first frame itself having been slow to send). A run that is not paced
  # races through seconds of emulated time in the 5 s of keys.
  python3 - "$work/present.log" <<'PY' || fail "frames were shown ahead of their time"
import sys
rows = [list(map(int, line.split()[:2])) for line in open(sys.argv[1])]
wall_s = (rows[-1][0] - rows[0][0]) / 1e9
shown_s = (rows[-1][1] - rows[0][1]) / 1e12
print(f"{len(rows)} frames: {shown_s:.2f} s of emulated time in {wall_s:.2f} s", file=sys.stderr)
sys.exit(0 if wall_s >= 4.5 and shown_s <= wall_s + 0.5 else 1)
PY
  ;;
close | close_vsync)
  start_display
  vsync=()
  [ "$case_name" = close_vsync ] && vsync=(--vsync)
  "$exe" --console screen "${vsync[@]}" --record "$work/run.gif" >/dev/null 2>"$work/err" &
  pid=$!
  wait_window
  sleep 2
  close_window
  status=0
  # It stops at the next frame; finishing the GIF and, under the sanitizers, the leak check
  # at exit take a few seconds more on a busy machine.
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "still running 30 s after its window was closed"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after closing: $(cat "$work/err")"
  [ -s "$work/run.gif" ] || fail "no recording"
  gif_is_whole "$work/run.gif" || fail "broken recording"
  ;;
sigterm)
  "$exe" --headless --console screen --keys "" --until 900s --record "$work/run.gif" >/dev/null 2>"$work/err" &
  pid=$!
  sleep 0.5
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 143 ] || fail "exit status $status after SIGTERM, not 128 + 15"
  gif_is_whole "$work/run.gif" || fail "broken recording"
  leftover=$(find "$work" -type f -name '.*' || true)
  [ -z "$leftover" ] || fail "left behind: $leftover"
  ;;
sigint)
  start_display
  # As from a terminal: a script's background jobs start with SIGINT ignored, and
  # bbs-intro, like any program, keeps a signal ignored that it was started with.
  env --default-signal=INT "$exe" --record "$work/run.gif" >/dev/null 2>"$work/err" &
  pid=$!
  wait_window
  sleep 1
  kill -INT "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 130 ] || fail "exit status $status after SIGINT, not 128 + 2: $(cat "$work/err")"
  gif_is_whole "$work/run.gif" && [ -s "$work/run.gif" ] || fail "no whole recording"
  ;;
fullscreen | fullscreen_wm)
  start_xvfb "$work" 1280x800x24
  if [ "$case_name" = fullscreen_wm ]; then start_openbox; fi
  "$exe" --fullscreen --keys space@0.3s --no-page-echo >/dev/null 2>"$work/err" &
  pid=$!
  wait_window
  sleep 3  # the page is up
  # The page in a 1067 x 800 box at x 106: its text (light grey) runs from the first
  # column's dots to the last's, its first rule at row 4 (142 = 4 x 32 + 7 x 2).
  box() {  # grab -> "min_x max_x min_y outside" of the grey text; outside: lit pixels in the bars
    grab "$work/screen.ppm"
    python3 - "$work/screen.ppm" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(b'\n', 3)
w, h = map(int, parts[1].split())
px = parts[3]
xs, ys, outside = [], [], 0
for y in range(h):
    for x in range(w):
        i = 3 * (y * w + x)
        r, g, b = px[i], px[i + 1], px[i + 2]
        if r == g == b and r > 150:
            xs.append(x)
            ys.append(y)
        if (x < 106 or x >= 1173) and r | g | b:
            outside += 1
print(min(xs), max(xs), min(ys), outside)
PY
  }
  read -r x0 x1 y0 outside < <(box)
  [ "$x0" -ge 104 ] && [ "$x0" -le 112 ] && [ "$x1" -ge 1160 ] && [ "$x1" -le 1172 ] &&
    [ "$y0" -ge 138 ] && [ "$y0" -le 146 ] && [ "$outside" -eq 0 ] ||
    fail "fullscreen: text at x $x0..$x1, top $y0, $outside lit pixels in the bars"
  xdotool key F11
  sleep 1
  size=$(xdotool search --name JOVRE getwindowgeometry | awk '/Geometry/ {print $2}')
  # The window's own size: 1040x780 fills the height; with openbox's title bar and
  # borders it would not fit, and 960x720 does.
  own=1040x780
  [ "$case_name" = fullscreen_wm ] && own=960x720
  [ "$size" = "$own" ] || fail "F11 left fullscreen at $size, not the window's $own"
  xdotool key F11
  sleep 1
  read -r x0 x1 y0 outside < <(box)
  [ "$x0" -ge 104 ] && [ "$x1" -le 1172 ] && [ "$y0" -ge 138 ] && [ "$outside" -eq 0 ] ||
    fail "F11 again: text at x $x0..$x1, top $y0, $outside lit pixels in the bars"
  kill -0 "$pid" || fail "the run ended: $(cat "$work/err")"
  close_window
  wait "$pid" || fail "exit status $?: $(cat "$work/err")"
  ;;
size)
  start_xvfb "$work" 1366x768x24
  for scale in "" 2; do
    "$exe" ${scale:+--scale $scale} --no-page-echo >/dev/null 2>"$work/err" &
    pid=$!
    wait_window
    geometry=$(xdotool search --name JOVRE getwindowgeometry | awk '/Geometry/ {print $2}')
    close_window
    wait "$pid" || fail "exit status $?: $(cat "$work/err")"
    [ "$geometry" = "960x720" ] || fail "--scale '$scale': a window of $geometry, not 960x720"
    if [ -z "$scale" ]; then
      [ ! -s "$work/err" ] || fail "said: $(cat "$work/err")"
    else
      [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q -- "--scale 2 (1280 x 960) does not fit" "$work/err" ||
        fail "--scale 2 said: $(cat "$work/err")"
    fi
  done
  ;;
size_wm)
  start_xvfb "$work" 1920x1080x24
  start_openbox
  # The window's frame: the window the manager put it in, a child of the root.
  frame_geometry() {
    /usr/bin/python3 - <<'PY'
from Xlib import display
d = display.Display()
root = d.screen().root
def windows(w):
    yield w
    for c in w.query_tree().children:
        yield from windows(c)
for w in windows(root):
    if 'JOVRE' in (w.get_wm_name() or ''):
        inner = w.get_geometry()
        top = w
        while top.query_tree().parent != root:
            top = top.query_tree().parent
        g = top.get_geometry()
        print(g.x, g.y, g.width + 2 * g.border_width, g.height + 2 * g.border_width, inner.width, inner.height)
        break
PY
  }
  for scale in "" 3; do
    "$exe" ${scale:+--scale $scale} --no-page-echo >/dev/null 2>"$work/err" &
    pid=$!
    wait_window
    sleep 0.5  # the manager has framed it
    read -r fx fy fw fh w h < <(frame_geometry)
    close_window
    wait "$pid" || fail "exit status $?: $(cat "$work/err")"
    [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le 1920 ] && [ $((fy + fh)) -le 1080 ] ||
      fail "--scale '$scale': the frame ${fw}x$fh at $fx,$fy is not all on the 1920x1080 screen"
    [ "$fh" -gt "$h" ] || fail "--scale '$scale': no frame around the window (${fw}x$fh around ${w}x$h)"
    # The largest multiple of 80x60 that leaves room for the frame.
    [ $((w * 3)) -eq $((h * 4)) ] && [ $((h % 60)) -eq 0 ] && [ $((fh + 60)) -gt 1080 ] ||
      fail "--scale '$scale': a window of ${w}x$h in a ${fw}x$fh frame is not the largest 4:3 that fits"
    if [ -z "$scale" ]; then
      [ ! -s "$work/err" ] || fail "said: $(cat "$work/err")"
    else
      [ "$(wc -l <"$work/err")" -eq 1 ] &&
        grep -q -- "--scale 3 (1920 x 1440) does not fit the screen (1920 x 1080 usable, less the window's frame); the window opens at ${w} x ${h}" "$work/err" ||
        fail "--scale 3 said: $(cat "$work/err")"
    fi
  done
  ;;
f12)
  start_display
  # The folder is made for the shots, as --frames makes its own.
  "$exe" --no-page-echo --screenshot-dir "$work/shots" --shape 4:3 >/dev/null 2>"$work/err" &
  pid=$!
  wait_window
  sleep 1
  xdotool key F12
  for _ in $(seq 50); do [ -n "$(ls "$work/shots" 2>/dev/null)" ] && break; sleep 0.1; done
  sleep 1
  grab "$work/still.ppm"  # F12 did not end the scene: the logo is still there
  gold=$(count_pixels "$work/still.ppm" 'r > 150 and g > 100 and b < 90')
  [ "$gold" -gt 2000 ] || fail "F12 reached the PC: the scene is gone"
  close_window
  wait "$pid" || fail "exit status $?: $(cat "$work/err")"
  shots=("$work"/shots/*.png)
  [ ${#shots[@]} -eq 1 ] && [ -s "${shots[0]}" ] || fail "shots: $(ls "$work/shots")"
  [ "$(cat "$work/err")" = "bbs-intro: screenshot ${shots[0]}" ] || fail "said: $(cat "$work/err")"
  size=$(python3 -c "import sys; b = open(sys.argv[1], 'rb').read(); print(int.from_bytes(b[16:20], 'big'), int.from_bytes(b[20:24], 'big'))" "${shots[0]}")
  [ "$size" = "720 540" ] || fail "a shot of $size, not 4:3"
  # A save that fails (its folder gone) says why, and the run, which goes on, ends 1.
  "$exe" --no-page-echo --screenshot-dir "$work/gone" >/dev/null 2>"$work/err" &
  pid=$!
  wait_window
  rm -rf "$work/gone"
  xdotool key F12
  sleep 1
  close_window
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 1 ] || fail "a failed save: exit status $status"
  grep -q "^bbs-intro: cannot write $work/gone/bbs-intro-.*\.png: " "$work/err" || fail "a failed save said: $(cat "$work/err")"
  ;;
*) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
