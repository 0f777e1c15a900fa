#!/usr/bin/env bash
# undefined_symbols.sh NM OBJECTS: fails when an object of the program leaves a symbol
# undefined that is neither the seam (pc::), the program's own (gfx::, palette::, intro::)
# nor memcpy, memmove, memset, rand or sin. OBJECTS is a colon-separated list.
set -euo pipefail
nm="$1"
IFS=: read -r -a objects <<<"$2"
[ ${#objects[@]} -gt 0 ] || { echo "no objects given"; exit 1; }
bad=$("$nm" -uC "${objects[@]}" | sed -n 's/^ *U //p' | sort -u |
  grep -Ev '^(pc|gfx|palette|intro)::|^(memcpy|memmove|memset|rand|sin)$' |
  grep -Ev '^__(asan|ubsan|sanitizer)_' || true)  # what the sanitizers add to every object
if [ -n "$bad" ]; then
  echo "the program calls outside the seam:"
  echo "$bad"
  exit 1
fi
echo "checked ${#objects[@]} objects: only the seam, the program and memcpy memmove memset rand sin"
