#!/usr/bin/env bash
# How runs end under signals, as a user sees it from the shell. Usage:
#   ending_test.sh BBS_INTRO SIGNAL      TERM, INT or HUP, sent to each kind of run:
#       screenshots   headless, one screenshot made and two asked for later moments
#       recording     headless --record
#       frames        headless --frames
#       window        a window recording (and --vsync, whose program runs on a thread)
#     each case: the status is 128 + the signal's number, stderr is the one line naming
#     what was not made (or nothing), the files made are whole, later ones are not there,
#     and nothing else is left in the directory.
#   ending_test.sh BBS_INTRO SIGNAL      QUIT, USR1, USR2, ALRM, PIPE or XFSZ, sent by
#     another process, stop a run as those do: the headless screenshots and recording
#   ending_test.sh BBS_INTRO fsize       past the file-size limit (ulimit -f) a recording
#     fails as on a full disk: "File too large", status 1, the older file kept, nothing else
#   ending_test.sh BBS_INTRO kill        SIGKILL during --record leaves no file at all
#   ending_test.sh BBS_INTRO display     the X server killed mid-run (with and without
#     --vsync): one line, status 1, a whole recording, no memory error under ASan
#   ending_test.sh BBS_INTRO destroyed   another X client destroys the window: the same,
#     the line naming the request the server refused
#   ending_test.sh BBS_INTRO opening     the X server gone while the window opens: our one
#     line, not Xlib's, status 1, nothing left of the recording asked for
#   ending_test.sh BBS_INTRO frozen      SIGTERM while the X server is stopped (SIGSTOP):
#     the run still ends by the signal at once, its outputs whole
set -euo pipefail
exe=$(realpath "$1")
what=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
# shellcheck source=tests/support/xvfb.sh
. "$here/../support/xvfb.sh"
cleanup() {
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill -CONT "$xvfb_pid" 2>/dev/null # a frozen one ends too
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
whole() { python3 "$here/../support/whole_image.py" "$@"; }

# Runs bbs-intro in the background with every stop signal at its default (a script's
# background jobs start with SIGINT ignored, which bbs-intro would keep). $pid is
# bbs-intro's own process; the one waited for notes how it ended ($how after finish).
start() {  # dir args...
  local dir=$1
  shift
  rm -f "$work/pid" "$work/how"
  (cd "$dir" && ulimit -f "${file_limit_blocks:-unlimited}" &&
    exec python3 "$here/../support/ended_how.py" "$work/pid" "$work/how" \
    env --default-signal=INT,TERM,HUP "$exe" --console screen --no-page-echo \
    "$@" >"$work/out" 2>"$work/err") &
  waiter=$!
  for _ in $(seq 500); do
    [ -e "$work/pid" ] && break
    sleep 0.01
  done
  pid=$(cat "$work/pid")
}

# Waits up to 20 s for a file (or, with a count, that many files in a directory).
wait_for() {  # path [count]
  for _ in $(seq 400); do
    if [ -n "${2:-}" ]; then
      [ -d "$1" ] && [ "$(find "$1" -name 'frame-*.png' | wc -l)" -ge "$2" ] && return 0
    else
      [ -s "$1" ] && return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

finish() {  # -> status of the run in $status, and "signal N" or "exit N" in $how
  status=0
  wait "$waiter" || status=$?
  pid=
  how=$(cat "$work/how" 2>/dev/null || echo "unknown")
}

# Nothing but the named files (and folders) may be in the directory, hidden ones included.
only() {  # dir names...
  local dir=$1
  shift
  local want have
  want=$(printf '%s\n' "$@" | sort)
  have=$(cd "$dir" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
  [ "$have" = "$want" ] || fail "$case_name: the directory holds [${have//$'\n'/ }], expected [${want//$'\n'/ }]"
}

# 128 + N must be the signal's own ending (the process killed by signal N), not an exit
# with that number.
expect_status() {
  [ "$status" -eq "$1" ] || fail "$case_name: exit status $status, expected $1 ($(cat "$work/err"))"
  local want_how="exit $1"
  [ "$1" -gt 128 ] && want_how="signal $(($1 - 128))"
  [ "$how" = "$want_how" ] || fail "$case_name: ended by [$how], expected [$want_how]"
}

expect_err() {  # exact stderr ("" for none); a line's time is written as TIME
  local got
  got=$(sed -E 's/ at [0-9]+\.[0-9]+ s/ at TIME/' "$work/err")
  [ "$got" = "$1" ] || fail "$case_name: stderr [$got], expected [$1]"
}

signal_table() {
  local sig=$1 number
  number=$(kill -l "$sig")
  local want=$((128 + number))
  local d

  case_name="$sig screenshots"
  d="$work/shots" && mkdir -p "$d"
  start "$d" --headless --keys "" --until 86000s --screenshot 0.2s=early.png \
    --screenshot 85000s=late.png --screenshot f6000000=later.png
  wait_for "$d/early.png" || fail "$case_name: the run never got going"
  kill -"$sig" "$pid" || true
  finish
  expect_status "$want"
  expect_err "bbs-intro: stopped by SIG$sig at TIME; not made: --screenshot 85000s=late.png, --screenshot f6000000=later.png"
  whole "$d/early.png" || fail "$case_name: early.png"
  only "$d" early.png

  case_name="$sig recording"
  d="$work/rec" && mkdir -p "$d" "$work/marks"
  start "$d" --headless --keys "" --until 86000s --record run.gif \
    --screenshot "0.5s=$work/marks/rec.png"
  wait_for "$work/marks/rec.png" || fail "$case_name: the run never got going"
  kill -"$sig" "$pid" || true
  finish
  expect_status "$want"
  expect_err ""
  whole "$d/run.gif" || fail "$case_name: run.gif"
  only "$d" run.gif

  [ "${2:-}" = headless ] && return

  case_name="$sig frames"
  d="$work/frames" && mkdir -p "$d"
  start "$d" --headless --keys "" --until 86000s --frames out
  wait_for "$d/out" 5 || fail "$case_name: the run never got going"
  kill -"$sig" "$pid" || true
  finish
  expect_status "$want"
  expect_err ""
  local n
  n=$(find "$d/out" -name 'frame-*.png' | wc -l)
  local names=()
  for ((i = 0; i < n; i++)); do names+=("$(printf 'frame-%06d.png' "$i")"); done
  only "$d/out" "${names[@]}"
  (cd "$d/out" && whole "${names[@]}") || fail "$case_name: a frame is not whole"
  only "$d" out

  start_xvfb "$work" 800x600x24
  for vsync in "" --vsync; do
    case_name="$sig window $vsync"
    d="$work/win$vsync" && mkdir -p "$d"
    start "$d" $vsync --record run.gif --screenshot 0.3s=early.png --screenshot 900s=late.png
    wait_for "$d/early.png" || fail "$case_name: the window never got going"
    sleep 0.5
    kill -"$sig" "$pid" || true
    finish
    expect_status "$want"
    expect_err "bbs-intro: stopped by SIG$sig at TIME; not made: --screenshot 900s=late.png"
    whole "$d/run.gif" "$d/early.png" || fail "$case_name: an output is not whole"
    only "$d" run.gif early.png
  done
  stop_xvfb
}

case "$what" in
TERM | INT | HUP) signal_table "$what" ;;
QUIT | USR1 | USR2 | ALRM | PIPE | XFSZ) signal_table "$what" headless ;;
fsize)
  for name in run.gif run.mp4; do
    case_name="file-size limit $name"
    d="$work/fsize-$name" && mkdir -p "$d"
    echo "an older recording" >"$d/$name"
    file_limit_blocks=100 start "$d" --headless --keys "" --until 30s --record "$name"
    finish
    expect_status 1
    expect_err "bbs-intro: cannot write $name: File too large
bbs-intro: stopped at TIME by the error above"
    [ "$(cat "$d/$name")" = "an older recording" ] || fail "$case_name: the older file was not kept"
    only "$d" "$name"
  done
  ;;
kill)
  case_name="SIGKILL during --record"
  d="$work/rec" && mkdir -p "$d" "$work/marks"
  start "$d" --headless --keys "" --until 86000s --record run.gif \
    --screenshot "0.5s=$work/marks/rec.png"
  wait_for "$work/marks/rec.png" || fail "$case_name: the run never got going"
  sleep 0.3
  kill -KILL "$pid" || true
  finish
  only "$d"
  ;;
display)
  for vsync in "" --vsync; do
    case_name="display lost $vsync"
    start_xvfb "$work" 800x600x24
    d="$work/lost$vsync" && mkdir -p "$d"
    start "$d" $vsync --record run.gif --screenshot 0.3s=early.png --screenshot 900s=late.png
    wait_for "$d/early.png" || fail "$case_name: the window never got going"
    sleep 0.5
    stop_xvfb
    finish
    expect_status 1
    expect_err "bbs-intro: lost the display (the connection to the X server broke) at TIME; not made: --screenshot 900s=late.png"
    whole "$d/run.gif" "$d/early.png" || fail "$case_name: an output is not whole"
    only "$d" run.gif early.png
  done
  # With no output asked for, the line still says when the run lost it.
  case_name="display lost, nothing asked"
  start_xvfb "$work" 800x600x24
  d="$work/lost-plain" && mkdir -p "$d"
  start "$d"
  sleep 1.5
  stop_xvfb
  finish
  expect_status 1
  expect_err "bbs-intro: lost the display (the connection to the X server broke) at TIME"
  grep -q " at 0.00 s" "$work/err" && fail "$case_name: the line says the run was lost at its start"
  only "$d"
  ;;
destroyed)
  for vsync in "" --vsync; do
    case_name="window destroyed $vsync"
    start_xvfb "$work" 800x600x24
    d="$work/destroyed$vsync" && mkdir -p "$d"
    start "$d" $vsync --record run.gif --screenshot 0.3s=early.png --screenshot 900s=late.png
    wait_for "$d/early.png" || fail "$case_name: the window never got going"
    sleep 0.5
    /usr/bin/python3 - <<'PY'
from Xlib import display
d = display.Display()
def windows(w):
    yield w
    for c in w.query_tree().children:
        yield from windows(c)
for w in list(windows(d.screen().root)):
    if 'JOVRE' in (w.get_wm_name() or ''):
        w.destroy()
d.sync()
PY
    finish
    stop_xvfb
    expect_status 1
    # Which request finds the window gone first (drawing into it, or asking about it)
    # depends on the moment: the line names whichever it was.
    got=$(sed -E 's/ at [0-9]+\.[0-9]+ s/ at TIME/; s/request: Bad(Window|Drawable) \([^)]*\)/request: BAD/' "$work/err")
    [ "$got" = "bbs-intro: lost the display (the X server refused a request: BAD) at TIME; not made: --screenshot 900s=late.png" ] ||
      fail "$case_name: stderr [$(cat "$work/err")]"
    whole "$d/run.gif" "$d/early.png" || fail "$case_name: an output is not whole"
    only "$d" run.gif early.png
  done
  ;;
opening)
  start_xvfb "$work" 800x600x24
  real_display=$DISPLAY
  for bytes in 1000 3000; do # cut while SDL opens the display, and while it makes the window
    case_name="display lost after $bytes bytes"
    d="$work/opening-$bytes" && mkdir -p "$d"
    python3 "$here/../support/x_cut_proxy.py" "$real_display" "$bytes" >"$work/proxy" &
    proxy_pid=$!
    for _ in $(seq 100); do
      [ -s "$work/proxy" ] && break
      sleep 0.05
    done
    DISPLAY=$(head -n 1 "$work/proxy") start "$d" --record run.gif
    finish
    wait "$proxy_pid" || true
    expect_status 1
    expect_err "bbs-intro: lost the display while opening the window (the connection to the X server broke)"
    only "$d"
  done
  stop_xvfb
  ;;
frozen)
  for vsync in "" --vsync; do
    case_name="frozen display $vsync"
    start_xvfb "$work" 800x600x24
    d="$work/frozen$vsync" && mkdir -p "$d"
    start "$d" $vsync --record run.gif --screenshot 0.3s=early.png --screenshot 900s=late.png
    wait_for "$d/early.png" || fail "$case_name: the window never got going"
    sleep 0.5
    kill -STOP "$xvfb_pid"
    sleep 0.5 # the window's next call to the server now waits for it
    kill -TERM "$pid"
    # Half a second as a rule; 20 s here, for a busy machine.
    for _ in $(seq 400); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
      fail "$case_name: still running 20 s after SIGTERM"
      kill -KILL "$pid"
    fi
    finish
    kill -CONT "$xvfb_pid"
    stop_xvfb
    expect_status 143
    expect_err "bbs-intro: stopped by SIGTERM at TIME; not made: --screenshot 900s=late.png"
    whole "$d/run.gif" "$d/early.png" || fail "$case_name: an output is not whole"
    only "$d" run.gif early.png
  done
  ;;
*)
  echo "usage: ending_test.sh BBS_INTRO TERM|INT|HUP|QUIT|USR1|USR2|ALRM|PIPE|XFSZ|fsize|kill|display|destroyed|opening|frozen" >&2
  exit 2
  ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "ok: $what"
