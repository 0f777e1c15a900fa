#!/usr/bin/env bash
# tools/run from another directory: paths given to it, and the out/ of its headless run
# without a display, are the caller's, and its standard output is bbs-intro's alone.
# Usage: tools_run_test.sh BBS_INTRO (run in place of the build, which is not redone here).
set -euo pipefail
exe=$1
run=$(cd "$(dirname "$0")/../.." && pwd)/tools/run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/caller"
cd "$work/caller"
BBS_INTRO_EXE=$exe "$run" --headless --keys space@0.5s --console stdout \
  --screenshot 0.2s=shot.png >"$work/stdout" 2>"$work/stderr"
[ -s shot.png ] || fail "no shot.png in the caller's directory: $(ls)"
[ "$(wc -c <"$work/stdout")" -eq 1190 ] || fail "standard output is not the page's 1,190 bytes"

env -u DISPLAY -u WAYLAND_DISPLAY BBS_INTRO_EXE="$exe" "$run" >/dev/null 2>"$work/stderr"
for f in scene.png page.png intro.gif; do
  [ -s "out/$f" ] || fail "no out/$f in the caller's directory: $(cat "$work/stderr")"
done
echo "ok"
