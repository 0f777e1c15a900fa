# shellcheck shell=bash
# A virtual X server of the caller's own, for the tests that need a display. Xvfb picks a
# free display and names it once it takes connections (-displayfd), so tests running side
# by side never pick the same number. Source this file, then `start_xvfb DIR [SCREEN]`:
# it exports DISPLAY and sets xvfb_pid, or fails the test when the server does not come up.
# `stop_xvfb` ends the server.

start_xvfb() {
  local dir=$1 screen=${2:-1280x1024x24}
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" \
    >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$dir/display" ] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "FAIL: Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
      exit 1
    fi
    sleep 0.05
  done
  if [ ! -s "$dir/display" ]; then
    echo "FAIL: Xvfb named no display within 10 s" >&2
    exit 1
  fi
  DISPLAY=:$(head -n 1 "$dir/display")
  export DISPLAY
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "FAIL: the Xvfb on $DISPLAY takes no connections" >&2
    exit 1
  fi
}

stop_xvfb() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
}
