#!/usr/bin/env bash
# instruction_set.sh OBJDUMP PROGRAM.elf: fails when the DOS program holds an instruction a
# 386 does not have, or floating-point instructions outside the code that looks for a 387
# (dos_start) and uses it (sin). The code is 16-bit, so it is disassembled as such.
set -euo pipefail
objdump="$1"
elf="$2"
listing=$("$objdump" -d -M i8086 --no-show-raw-insn "$elf")
echo "$listing" | awk '
BEGIN {
    n = split("aaa aad aam aas adc add and arpl bound bsf bsr bt btc btr bts call clc cld cli " \
              "clts cmc cmp cmps cbtw cwtl cwtd cltd daa das dec div enter hlt idiv imul in " \
              "inc ins int int3 into iret lahf mul lar lds lea leave les lfs lgdt lgs lidt lldt lmsw " \
              "lods loop loope loopne loopz loopnz lsl lss ltr mov movs neg nop not or out outs " \
              "pop popa popf push pusha pushf rcl rcr ret lret rol ror sahf sal sar sbb scas sgdt " \
              "shl shld shr shrd sidt sldt smsw stc std sti stos str sub test verr verw wait " \
              "fwait xchg xlat xor ljmp lcall jcxz jecxz", list, " ")
    for (i = 1; i <= n; i++) ok[list[i]] = 1
    prefix["rep"] = prefix["repz"] = prefix["repnz"] = prefix["repe"] = prefix["repne"] = 1
    prefix["lock"] = prefix["addr32"] = prefix["data32"] = prefix["addr16"] = prefix["data16"] = 1
    prefix["cs"] = prefix["ds"] = prefix["es"] = prefix["fs"] = prefix["gs"] = prefix["ss"] = 1
    bad = 0; count = 0; fn = "?"
}
/^[0-9a-f]+ <.*>:$/ { fn = $2; gsub(/[<>:]/, "", fn); next }
/^ *[0-9a-f]+:\t/ {
    split($0, part, "\t"); text = part[2]
    k = split(text, word, " ")
    w = 1
    while (w < k && (word[w] in prefix)) w++
    m = word[w]
    if (m == "" || m == "(bad)") { print fn ": undecodable bytes: " $0; bad++; next }
    count++
    if (m ~ /^f/) {
        if (m ~ /^(fcmov|fcomi|fucomi|fisttp|fxsave|fxrstor|ffreep|femms)/) {
            print fn ": " text " (newer than the 387)"; bad++
        } else if (fn !~ /^(sin|dos_start)$/ && fn !~ /detect_387/) {
            print fn ": " text " (floating point outside the 387 code)"; bad++
        }
        next
    }
    if (m == "nop" && w < k) { print fn ": " text " (a long NOP is newer than the 386)"; bad++; next }
    if (m ~ /^j/ && m != "jrcxz") next
    if (m ~ /^set/ && length(m) <= 6) next
    if (m in ok) next
    if (m ~ /[bwlq]$/ && substr(m, 1, length(m) - 1) in ok) next
    if (m ~ /^mov[sz][bw][wl]$/) next
    print fn ": " text; bad++
}
END {
    if (count < 1000) { print "only " count " instructions: is this the program?"; exit 1 }
    if (bad > 0) { print bad " instructions a 386 with a 387 would not run where they are"; exit 1 }
    print count " instructions, all the 386 has; floating point only in the 387 code"
}'
