#!/usr/bin/env bash
# make_zip.sh BBSINTRO.EXE RELEASE_DIR OUT.ZIP: the DOS release, as a board would list it:
# the program, README.TXT, FILE_ID.DIZ and DOSBOX.CONF, the text files turned from this
# folder's UTF-8 into code page 437 with CR LF line ends. With SOURCE_DATE_EPOCH set, every
# file is dated then, so that the same sources give the same zip. The zip appears whole.
set -euo pipefail
exe=$1 release=$2 out=$3
stage=$(mktemp -d "$(dirname "$out")/.release.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/BBSINTRO.EXE"
for f in README.TXT FILE_ID.DIZ DOSBOX.CONF; do
  if grep -q $'\r' "$release/$f"; then echo "make_zip.sh: $f already has CR"; exit 1; fi
  iconv -f UTF-8 -t CP437 "$release/$f" | sed 's/$/\r/' >"$stage/$f"
done
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*; fi
(cd "$stage" && zip -q -X -9 out.zip BBSINTRO.EXE README.TXT FILE_ID.DIZ DOSBOX.CONF)
mv "$stage/out.zip" "$out"
