#!/usr/bin/env bash
# layer_calls.sh NM DENIED ALLOWED FILE...: fails when an object or library of one layer
# leaves a symbol undefined that matches the extended regex DENIED and not ALLOWED, that
# is when it calls into a layer or library it must not know. Names are demangled.
set -euo pipefail
nm="$1" denied="$2" allowed="$3"
shift 3
[ $# -gt 0 ] || { echo "no files given"; exit 1; }
bad=$("$nm" -uC "$@" | sed -n 's/^ *U //p' | sort -u | grep -E -- "$denied" | grep -Ev -- "$allowed" || true)
if [ -n "$bad" ]; then
  echo "calls that this layer must not make:"
  echo "$bad"
  exit 1
fi
echo "checked $#: no call matches $denied"
