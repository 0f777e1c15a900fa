#!/usr/bin/env python3
"""cpu_check_test.py OBJDUMP BBSINTRO.elf BBSINTRO.EXE: runs the executable's entry path, as
DOS starts it, on three models of the processor's FLAGS register and nothing else of the
machine: an 8086 (bits 12-15 always read 1), a 286 in real mode (always 0) and a 386 (IOPL
and NT, bits 12-14, can be set). The 8086 and the 286 must write "BBSINTRO needs a 386 or
later." to standard error and end with status 1; the 386 must get to cpu_is_386 with the
program segment prefix in BX, its segment registers on the program and FLAGS as it found
them (IOPL 3 included). The model knows only the 8086 instructions the check should be made of: anything
else before the check's end fails, as it would on an 8086."""
import struct
import subprocess
import sys

objdump, elf, exe = sys.argv[1:4]
symbols = {}
for line in subprocess.run([objdump, "-t", elf], capture_output=True, text=True,
                           check=True).stdout.splitlines():
    parts = line.split()
    if len(parts) >= 2 and len(parts[0]) == 8:
        symbols[parts[-1]] = int(parts[0], 16)
checked = symbols["cpu_is_386"]

data = open(exe, "rb").read()
header_paragraphs, = struct.unpack_from("<H", data, 0x08)
sp_start, ip_start = struct.unpack_from("<H", data, 0x10)[0], struct.unpack_from("<H", data, 0x14)[0]
image = data[16 * header_paragraphs:]

CS, PSP = 0x1010, 0x1000  # the image's segment and the prefix's, 256 bytes below it
FIXED = {"8086": (0xF000, 0xF000), "286": (0xF000, 0x0000), "386": (0x8000, 0x0000)}
REGS = ["ax", "cx", "dx", "bx", "sp", "bp", "si", "di"]
SREGS = ["es", "cs", "ss", "ds"]


def run(cpu, initial_flags=0x0202):
    mask, forced = FIXED[cpu]
    memory = bytearray(image) + bytearray(0x10000 - len(image))
    r = dict(ax=0, bx=0, cx=0, dx=0, sp=sp_start, bp=0, si=0, di=0,
             es=PSP, cs=CS, ss=CS, ds=PSP)
    state = {"flags": (initial_flags & ~mask) | forced, "ip": ip_start}
    written = []

    def fetch(n):
        value = int.from_bytes(memory[state["ip"]:state["ip"] + n], "little")
        state["ip"] += n
        return value

    def segment_is_ours(name):
        if r[name] != CS:
            raise RuntimeError(f"{name} is {r[name]:04X}h, not the program's segment")

    def push(v):
        segment_is_ours("ss")
        r["sp"] = (r["sp"] - 2) & 0xFFFF
        memory[r["sp"]:r["sp"] + 2] = struct.pack("<H", v)

    def pop():
        segment_is_ours("ss")
        v, = struct.unpack_from("<H", memory, r["sp"])
        r["sp"] = (r["sp"] + 2) & 0xFFFF
        return v

    def set_zero(v):
        state["flags"] = (state["flags"] & ~0x40) | (0x40 if v & 0xFFFF == 0 else 0)

    for _ in range(200):
        if state["ip"] == checked:
            return {"reached": True, "regs": r, "flags": state["flags"], "written": written}
        at = state["ip"]
        op = fetch(1)
        if op == 0xFC:
            state["flags"] &= ~0x400
        elif op in (0x8C, 0x8E, 0x89) and memory[state["ip"]] >> 6 == 3:
            modrm = fetch(1)
            reg, rm = (modrm >> 3) & 7, modrm & 7
            if op == 0x8C:
                r[REGS[rm]] = r[SREGS[reg]]
            elif op == 0x8E:
                r[SREGS[reg]] = r[REGS[rm]]
            else:
                r[REGS[rm]] = r[REGS[reg]]
        elif op == 0x9C:
            push(state["flags"])
        elif op == 0x9D:
            state["flags"] = (pop() & ~mask) | forced | 0x0002
        elif 0x50 <= op <= 0x57:
            push(r[REGS[op - 0x50]])
        elif 0x58 <= op <= 0x5F:
            r[REGS[op - 0x58]] = pop()
        elif 0xB8 <= op <= 0xBF:
            r[REGS[op - 0xB8]] = fetch(2)
        elif op in (0x25, 0x0D, 0x3D, 0xA9):
            imm = fetch(2)
            result = {0x25: r["ax"] & imm, 0x0D: r["ax"] | imm,
                      0x3D: r["ax"] - imm, 0xA9: r["ax"] & imm}[op]
            set_zero(result)
            if op in (0x25, 0x0D):
                r["ax"] = result
        elif op in (0x74, 0x75):
            rel = fetch(1)
            rel -= 0x100 if rel >= 0x80 else 0
            zero = bool(state["flags"] & 0x40)
            if zero == (op == 0x74):
                state["ip"] = (state["ip"] + rel) & 0xFFFF
        elif op == 0xCD:
            vector = fetch(1)
            if vector != 0x21:
                raise RuntimeError(f"INT {vector:02X}h at {at:04X}h")
            segment_is_ours("ds")
            if r["ax"] >> 8 == 0x40:
                written.append((r["bx"], bytes(memory[r["dx"]:r["dx"] + r["cx"]])))
            elif r["ax"] >> 8 == 0x4C:
                return {"reached": False, "status": r["ax"] & 0xFF, "written": written}
            else:
                raise RuntimeError(f"INT 21h AH={r['ax'] >> 8:02X}h at {at:04X}h")
        else:
            raise RuntimeError(f"opcode {op:02X}h at {at:04X}h is not in the model "
                               "(not an 8086 instruction the check should need)")
    raise RuntimeError("still running after 200 instructions: a loop")


failures = 0
# The 386 also as a protected-mode monitor might leave it, IOPL 3: FLAGS must come back so.
for cpu, flags in (("8086", 0x0202), ("286", 0x0202), ("386", 0x0202), ("386", 0x3202)):
    try:
        result = run(cpu, flags)
    except RuntimeError as e:
        print(f"{cpu}: FAILED: {e}")
        failures += 1
        continue
    message = (2, b"BBSINTRO needs a 386 or later.\r\n")
    if cpu != "386":
        ok = not result["reached"] and result["status"] == 1 and result["written"] == [message]
        print(f"{cpu}: {'ok' if ok else 'FAILED'}: " + (
            f"status {result['status']}, wrote {result['written']}" if not result["reached"]
            else "went on into the 386 code"))
    else:
        regs = result.get("regs", {})
        ok = (result["reached"] and not result["written"] and regs["bx"] == PSP
              and regs["ds"] == regs["es"] == regs["ss"] == CS and regs["sp"] == sp_start
              and result["flags"] == flags)
        print(f"386 from FLAGS={flags:04X}h: {'ok' if ok else 'FAILED'}: " + (
            f"at cpu_is_386 with BX={regs['bx']:04X}h, DS={regs['ds']:04X}h, ES={regs['es']:04X}h, "
            f"SS={regs['ss']:04X}h, SP={regs['sp']:04X}h, FLAGS={result['flags']:04X}h"
            if result["reached"] else f"ended with status {result['status']}, wrote {result['written']}"))
    failures += 0 if ok else 1
sys.exit(1 if failures else 0)
