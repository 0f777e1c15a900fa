#!/usr/bin/env bash
# instruction_set.sh OBJDUMP PROGRAM.elf: fails when the DOS program holds an instruction a
# 386 does not have, or floating-point instructions outside the code that looks for a 387
# (dos_start) and uses it (sin), or when its entry path runs anything an 8086 does not
# have before the processor check has passed (from the entry point up to cpu_is_386: a
# 286 or an 8086 must get as far as the message). The code is 16-bit, so it is
# disassembled as such.
set -euo pipefail
objdump="$1"
elf="$2"

entry=$("$objdump" -f "$elf" | sed -n 's/^start address 0x//p')
checked=$("$objdump" -t "$elf" | awk '$NF == "cpu_is_386" { print $1 }')
[ -n "$checked" ] || { echo "no cpu_is_386 label: where does the processor check end?"; exit 1; }
[ $((16#$checked)) -gt $((16#$entry)) ] || { echo "cpu_is_386 is not after the entry point"; exit 1; }
"$objdump" -d -M i8086 --start-address=0x"$entry" --stop-address=0x"$checked" "$elf" | awk '
BEGIN {
    n = split("aaa aad aam aas adc add and call cbw clc cld cli cmc cmp cmps cwd daa das " \
              "dec div hlt idiv imul in inc int into iret lahf lds lea les lods loop loope " \
              "loopne loopz loopnz mov movs mul neg nop not or out pop popf push pushf rcl rcr " \
              "ret lret rol ror sahf sal sar sbb scas shl shr stc std sti stos sub test wait " \
              "xchg xlat xor ljmp lcall jmp jcxz", list, " ")
    for (i = 1; i <= n; i++) ok[list[i]] = 1
    prefix["rep"] = prefix["repz"] = prefix["repnz"] = prefix["repe"] = prefix["repne"] = 1
    prefix["lock"] = prefix["cs"] = prefix["ds"] = prefix["es"] = prefix["ss"] = 1
    bad = 0; count = 0
}
/^ *[0-9a-f]+:\t/ {
    split($0, part, "\t"); bytes = part[2]; text = part[3]
    gsub(/ +$/, "", bytes)
    k = split(text, word, " ")
    w = 1
    while (w < k && (word[w] in prefix)) w++
    m = word[w]; operands = word[w + 1]
    count++
    why = ""
    if (bytes ~ /^(66|67|64|65|0f)( |$)/ || bytes ~ / (66|67|64|65)$/) why = "a prefix or opcode the 8086 does not have"
    else if (text ~ /%e[a-ds][xip]|%[fg]s/) why = "a 386 register"
    else if (m ~ /^j/ && m != "jmp" && m != "jcxz" && split(bytes, b, " ") != 2) why = "a conditional jump longer than the 8086 has"
    else if (m ~ /^j/) why = ""
    else if (!(m in ok)) why = "not an 8086 instruction"
    else if (m == "push" && operands ~ /^\$/) why = "an immediate push (186 and later)"
    else if (m ~ /^(rcl|rcr|rol|ror|sal|sar|shl|shr)$/ && operands ~ /^\$/) why = "a shift by an immediate count (186 and later)"
    else if (m == "imul" && operands ~ /,.*,|^\$/) why = "an immediate multiply (186 and later)"
    if (why != "") { print "entry path: " text " (" why ")"; bad++ }
}
END {
    if (count < 10) { print "only " count " instructions before cpu_is_386: is the processor check there?"; exit 1 }
    if (bad > 0) { print bad " instructions in the entry path that an 8086 or a 286 would not run"; exit 1 }
    print "entry path: " count " instructions of the 8086 before the processor check has passed"
}'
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
