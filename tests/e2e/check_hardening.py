#!/usr/bin/env python3
"""The hardening of the Linux programs as built, read from the files with
readelf and objdump (binutils):

    check_hardening.py SOURCE_DIR PROGRAM...

Each is a position-independent program with its relocations read-only and
bound at start (RELRO, BIND_NOW) and a stack that cannot be run; it calls
the checked buffer functions (_FORTIFY_SOURCE) and the stack protector's
failure; every compile unit of this source tree was built with the stack
protector, stack clash protection and control-flow protection (the flags in
each unit's DW_AT_producer), and main begins with the indirect branch
target (endbr64) on x86-64. The GNU property note of the program as a whole
says IBT and SHSTK only when every object linked in has them; Debian 12's
C library start-up files do not, so the note is not asked for.
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree clean

import os
import platform
import re
import subprocess

FLAGS = ("-fstack-protector-strong", "-fstack-clash-protection", "-fcf-protection")


def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], check=True, capture_output=True, text=True).stdout


def check(source, program):
    if not re.search(r"Type:\s+DYN", readelf("-h", program)):
        raise AssertionError("not position-independent")
    dynamic = readelf("-d", program)
    if "BIND_NOW" not in dynamic and not re.search(r"FLAGS_1\).*\bNOW\b", dynamic):
        raise AssertionError("relocations not bound at start (BIND_NOW)")
    segments = readelf("-l", program)
    if "GNU_RELRO" not in segments:
        raise AssertionError("no read-only relocations (GNU_RELRO)")
    stack = re.search(r"GNU_STACK(?:\s+\S+){5}\s+(\S+)", segments)
    if not stack or "E" in stack.group(1):
        raise AssertionError("the stack can be run")
    symbols = readelf("--dyn-syms", program)
    checked = sorted(set(re.findall(r"\b(__[a-z_]+_chk)@", symbols)))
    if not checked:
        raise AssertionError("no checked buffer function (_FORTIFY_SOURCE)")
    if "__stack_chk_fail@" not in symbols:
        raise AssertionError("no stack protector (__stack_chk_fail)")
    units = []
    for line in readelf("--debug-dump=info", "--dwarf-depth=1", program).splitlines():
        found = re.search(r"DW_AT_(producer|name)\s*:\s*(?:\(\w+\)\s*)?(?:\(offset: \w+\):\s*)?(.*)", line)
        if found and found.group(1) == "producer":
            units.append([found.group(2), ""])
        elif found and units and not units[-1][1]:
            units[-1][1] = found.group(2)
    # This tree's units: by their full names, or by names relative to the
    # tree (a build with Debian's -ffile-prefix-map).
    ours = [(producer, name) for producer, name in units
            if name.startswith(source + os.sep) or (name and not name.startswith("/"))]
    if not ours:
        raise AssertionError("no debugging information of its own compile units")
    for producer, name in ours:
        missing = [flag for flag in FLAGS if flag not in producer.split() and
                   not any(option.startswith(flag + "=") for option in producer.split())]
        if missing:
            raise AssertionError(f"{name} was built without {' '.join(missing)}")
    report = f"PIE, RELRO, BIND_NOW, stack not executable, {', '.join(checked)}; {len(ours)} units with {' '.join(FLAGS)}"
    if platform.machine() == "x86_64":
        main = subprocess.run(["objdump", "-d", "--disassemble=main", program], check=True, capture_output=True,
                              text=True).stdout
        first = re.search(r"<main>:\n\s*[0-9a-f]+:\s+(?:[0-9a-f]{2} )+\s*(\S+)", main)
        if not first or first.group(1) != "endbr64":
            raise AssertionError(f"main does not begin with endbr64 ({first.group(1) if first else 'no main'})")
        report += "; main begins with endbr64"
    return report


def main():
    source, *programs = sys.argv[1:]
    source = os.path.realpath(source)
    failed = False
    for program in programs:
        try:
            print(f"{os.path.basename(program)}: {check(source, program)}")
        except AssertionError as failure:
            print(f"FAIL {program}: {failure}", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
