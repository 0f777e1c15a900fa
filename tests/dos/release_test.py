#!/usr/bin/env python3
"""release_test.py BBSINTRO.ZIP BBSINTRO.EXE RELEASE_DIR: checks the DOS release as a board
and a DOS user would take it: the four files and nothing else, the program as built,
FILE_ID.DIZ within a file list's 10 lines of 45 characters, README.TXT and the other text
files in code page 437 with CR LF line ends and at most 80 columns, saying what the sources
in RELEASE_DIR say, and a DOSBOX.CONF that runs the program the way README.TXT tells."""
import sys
import zipfile
from pathlib import Path

zip_path, exe_path, release_dir = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what)
    if not ok:
        failures.append(what)


with zipfile.ZipFile(zip_path) as z:
    names = z.namelist()
    files = {name: z.read(name) for name in names}
check(sorted(names) == ["BBSINTRO.EXE", "DOSBOX.CONF", "FILE_ID.DIZ", "README.TXT"],
      f"the zip holds BBSINTRO.EXE, DOSBOX.CONF, FILE_ID.DIZ and README.TXT ({', '.join(names)})")
check(files.get("BBSINTRO.EXE") == exe_path.read_bytes(), "BBSINTRO.EXE is the program as built")

texts = {}
for name in ("README.TXT", "FILE_ID.DIZ", "DOSBOX.CONF"):
    data = files.get(name, b"")
    lines = data.split(b"\r\n")
    check(data.endswith(b"\r\n") and all(b"\r" not in l and b"\n" not in l for l in lines[:-1]),
          f"{name}: every line ends in CR LF, and no CR or LF stands alone")
    if any(b >= 0x80 for b in data):
        try:
            data.decode("utf-8")
            check(False, f"{name}: code page 437, not UTF-8")
        except UnicodeDecodeError:
            pass
    text = data.decode("cp437").replace("\r\n", "\n")
    texts[name] = text
    check(text == (release_dir / name).read_text(encoding="utf-8"),
          f"{name}: the text of {release_dir / name}, in code page 437")
    widest = max(len(l) for l in text.split("\n"))
    check(widest <= 80, f"{name}: at most 80 columns ({widest})")

diz = texts["FILE_ID.DIZ"].rstrip("\n").split("\n")
widest = max(len(l) for l in diz)
check(len(diz) <= 10 and widest <= 45,
      f"FILE_ID.DIZ: at most 10 lines of 45 characters ({len(diz)} lines, the longest {widest})")

readme, conf = texts["README.TXT"], texts["DOSBOX.CONF"]
check("dosbox -conf DOSBOX.CONF" in readme, "README.TXT gives the command: dosbox -conf DOSBOX.CONF")
for needed in ("386", "VGA", "Esc", "keyboard buffer"):
    check(needed in readme, f"README.TXT says what it needs and its keys: mentions {needed!r}")
settings = {}
section = None
autoexec = []
for line in conf.split("\n"):
    line = line.strip()
    if not line or line.startswith("#"):
        continue
    if line.startswith("["):
        section = line.strip("[]").lower()
    elif section == "autoexec":
        autoexec.append(line.upper())
    elif "=" in line:
        key, value = line.split("=", 1)
        settings[key.strip().lower()] = value.strip().lower()
check(settings.get("machine") == "vgaonly", "DOSBOX.CONF: machine=vgaonly")
check(settings.get("cycles", "").startswith("fixed "), "DOSBOX.CONF: fixed cycles")
check(autoexec[-1:] == ["BBSINTRO"] and "MOUNT C ." in autoexec,
      f"DOSBOX.CONF: its autoexec mounts the folder and runs BBSINTRO ({autoexec})")

sys.exit(1 if failures else 0)
