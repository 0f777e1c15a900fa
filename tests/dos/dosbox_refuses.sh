#!/usr/bin/env bash
# dosbox_refuses.sh DOSBOX EXE_DIR WORK: runs BBSINTRO.EXE in DOSBox on the PCs it must
# refuse, each in a DOSBox of its own and all at once, with no window (SDL's dummy video):
# a CGA, an EGA, a Hercules and a Tandy must get "BBSINTRO needs a VGA display." and
# status 1, on a screen left in the mode it was in; a VGA with only 80 KB free (LOADFIX
# takes the rest) must get the memory line, which says how much the program needs, and
# status 8. The batch writes the status and what the screen shows afterwards (SCREEN.EXE)
# to files; a DOSBox that has not finished within its time is a hang.
set -euo pipefail
dosbox="$1"
exe_dir=$(realpath "$2")
work="$3"
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

# case name, machine, what the batch runs before BBSINTRO.EXE
cases=("cga cga" "ega ega" "hercules hercules" "tandy tandy" "low-memory vgaonly LOADFIX -550")
run_case() {
  local name=$1 machine=$2 before=${*:3} dir="$work/$1"
  mkdir -p "$dir/c"
  cp "$exe_dir/BBSINTRO.EXE" "$exe_dir/SCREEN.EXE" "$dir/c/"
  printf '%s\r\n' '@ECHO OFF' 'SCREEN.EXE>BEFORE.TXT' "$before" 'CLS' 'BBSINTRO.EXE' \
    'IF ERRORLEVEL 9 GOTO OTHER' 'IF ERRORLEVEL 8 GOTO S8' 'IF ERRORLEVEL 2 GOTO OTHER' \
    'IF ERRORLEVEL 1 GOTO S1' 'ECHO 0>STATUS.TXT' 'GOTO SCREEN' ':S1' 'ECHO 1>STATUS.TXT' \
    'GOTO SCREEN' ':S8' 'ECHO 8>STATUS.TXT' 'GOTO SCREEN' ':OTHER' 'ECHO other>STATUS.TXT' \
    ':SCREEN' 'SCREEN.EXE>AFTER.TXT' 'EXIT' >"$dir/c/RUN.BAT"
  cat >"$dir/dosbox.conf" <<CONF
[dosbox]
machine=$machine
memsize=4
[cpu]
core=normal
cputype=386
cycles=fixed 20000
[mixer]
nosound=true
[autoexec]
mount c "$dir/c"
c:
RUN.BAT
CONF
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 20 "$dosbox" -conf "$dir/dosbox.conf" \
    >"$dir/dosbox.log" 2>&1 && echo 0 >"$dir/dosbox.status" || echo $? >"$dir/dosbox.status"
}
pids=()
for c in "${cases[@]}"; do
  # shellcheck disable=SC2086  # the case's words are its arguments
  run_case $c &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

file() { tr -d '\r' <"$1" 2>/dev/null || true; }
failed=0
check() {  # check CASE WHAT OK: prints the finding, counts a failure
  if [ "$3" = yes ]; then echo "$1: $2"; else echo "$1: NOT $2"; failed=1; fi
}
for c in "${cases[@]}"; do
  read -r name machine _ <<<"$c"
  dir="$work/$name/c"
  status=$(file "$dir/STATUS.TXT")
  screen=$(file "$dir/AFTER.TXT" | sed 1d)
  mode_before=$(file "$dir/BEFORE.TXT" | head -1)
  mode_after=$(file "$dir/AFTER.TXT" | head -1)
  [ "$(cat "$work/$name/dosbox.status")" = 0 ] && ended=yes || ended=no
  check "$name" "ended by itself (DOSBox status $(cat "$work/$name/dosbox.status"))" "$ended"
  if [ "$name" = low-memory ]; then
    want_status=8
    line=$(printf '%s\n' "$screen" | head -1)
    if [[ "$line" =~ ^Not\ enough\ memory:\ BBSINTRO\ needs\ ([0-9]+)\ KB,\ DOS\ gave\ it\ ([0-9]+)\ KB\.$ ]] &&
      [ "${BASH_REMATCH[1]}" -gt "${BASH_REMATCH[2]}" ]; then ok=yes; else ok=no; fi
    check "$name" "the memory line, more needed than given: \"$line\"" "$ok"
  else
    want_status=1
    [ "$screen" = "BBSINTRO needs a VGA display." ] && ok=yes || ok=no
    check "$name" "the one line \"BBSINTRO needs a VGA display.\" on the screen (it shows \"$screen\")" "$ok"
  fi
  [ "$status" = $want_status ] && ok=yes || ok=no
  check "$name" "exit status $want_status (the batch saw \"$status\")" "$ok"
  [ -n "$mode_before" ] && [ "$mode_before" = "$mode_after" ] && ok=yes || ok=no
  check "$name" "the screen left in its $mode_before (after: $mode_after)" "$ok"
done
exit $failed
