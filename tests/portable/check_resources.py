#!/usr/bin/env python3
"""The Windows programs as built, read back from their files:

    check_resources.py OBJDUMP NM VERSION BITS monedit.exe vmobs.exe

Each has its resources (icoutils' wrestool reads them): the icon at 16, 32,
48 and 256 pixels (icotool lists them), the version resource (file and
product version VERSION, the product name, a description, the licence
line), the application manifest (the supported Windows versions, running as
the user; for the editor per-monitor DPI awareness, version 2 with the
fallbacks, and no dependency on the common controls' visual styles). Each
is built for its architecture, imports only libraries of Windows' KnownDLLs
(never one that could be taken from the game's folder), and carries the
stack protector and the checked buffer functions, linked in.
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree clean

import os
import re
import struct
import subprocess
import tempfile

KNOWN_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "msvcrt.dll"}
SUPPORTED_OS = {
    "Vista": "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
    "7": "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "8": "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "8.1": "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "10": "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}


def run(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout


def resource(exe, kind):
    # The icon group comes out as an .ico file; the others as they are.
    return run("wrestool", "-x", f"--type={kind}", *([] if kind == 14 else ["--raw"]), exe)


def version_blocks(data, offset=0, end=None):
    """The VS_VERSIONINFO tree: (key, value bytes, text flag, children)."""
    end = len(data) if end is None else end
    blocks = []
    while offset + 6 <= end:
        length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
        if length == 0:
            break
        key_end = offset + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[offset + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        size = value_length * 2 if is_text else value_length
        value = data[value_at:value_at + size]
        children_at = (value_at + size + 3) & ~3
        blocks.append((key, value, is_text, version_blocks(data, children_at, offset + length)))
        offset = (offset + length + 3) & ~3
    return blocks


def check_version(exe, version):
    (key, fixed, _text, children), = version_blocks(resource(exe, 16))
    if key != "VS_VERSION_INFO":
        raise AssertionError(f"version resource named {key!r}")
    signature, _struct_version, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    major, minor = (int(part) for part in version.split("."))
    expected = (major << 16 | minor, 0)
    if signature != 0xFEEF04BD or (file_ms, file_ls) != expected or (product_ms, product_ls) != expected:
        raise AssertionError(f"fixed version {file_ms >> 16}.{file_ms & 0xFFFF}, product "
                             f"{product_ms >> 16}.{product_ms & 0xFFFF}, not {major}.{minor}")
    strings = {}
    for name, _value, _text, tables in children:
        if name == "StringFileInfo":
            for _table, _v, _t, entries in tables:
                for entry, value, _t2, _c in entries:
                    strings[entry] = value.decode("utf-16-le").rstrip("\0")
    with open(os.path.join(os.path.dirname(__file__), "..", "..", "LICENSE")) as f:
        licence = f.read().splitlines()
    wanted = {"FileVersion": version, "ProductVersion": version, "ProductName": "Varnholt Monster Editor",
              "OriginalFilename": os.path.basename(exe),
              "LegalCopyright": f"{licence[2]}. {licence[0]}."}
    wrong = {k: strings.get(k) for k, v in wanted.items() if strings.get(k) != v}
    if wrong or not strings.get("FileDescription"):
        raise AssertionError(f"version strings {strings}: wrong {wrong}")
    return f"version {strings['FileVersion']}, {strings['FileDescription']!r}, {strings['LegalCopyright']!r}"


def check_icon(exe):
    with tempfile.NamedTemporaryFile(suffix=".ico") as ico:
        ico.write(resource(exe, 14))
        ico.flush()
        listing = run("icotool", "-l", ico.name).decode()
    sizes = sorted(int(w) for w, h, depth in re.findall(r"--width=(\d+) --height=(\d+) --bit-depth=(\d+)", listing)
                   if w == h and depth == "32")
    if sizes != [16, 32, 48, 256]:
        raise AssertionError(f"icon images (32-bit, square): {sizes}")
    return f"icon {sizes}"


def check_manifest(exe, gui):
    manifest = resource(exe, 24).decode("utf-8")
    outside_comments = re.sub(r"<!--.*?-->", "", manifest, flags=re.S)
    missing = [name for name, guid in SUPPORTED_OS.items() if f'<supportedOS Id="{guid}"/>' not in outside_comments]
    if missing:
        raise AssertionError(f"the manifest lacks supportedOS for Windows {missing}")
    if 'requestedExecutionLevel level="asInvoker"' not in outside_comments:
        raise AssertionError("the manifest does not ask to run as the user")
    if "Common-Controls" in outside_comments:
        raise AssertionError("the manifest depends on the common controls")
    dpi = (re.search(r"<dpiAware [^>]*>true/pm</dpiAware>", outside_comments),
           re.search(r"<dpiAwareness [^>]*>PerMonitorV2, PerMonitor</dpiAwareness>", outside_comments))
    if gui and not all(dpi):
        raise AssertionError("the editor's manifest declares no per-monitor DPI awareness with its fallbacks")
    if gui and "Common-Controls" not in manifest:
        raise AssertionError("the manifest's comment does not say why the common controls 6 are left out")
    return "manifest: Vista to 11, asInvoker" + (", PerMonitorV2 / PerMonitor / system DPI" if gui else "")


def check_build(exe, objdump, nm, bits):
    headers = run(objdump, "-p", exe).decode()
    file_format = re.search(r"file format (\S+)", headers).group(1)
    if file_format != {32: "pei-i386", 64: "pei-x86-64"}[bits]:
        raise AssertionError(f"{file_format} in a {bits}-bit build")
    imports = sorted({name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)})
    if set(imports) - KNOWN_DLLS:
        raise AssertionError(f"imports beyond the KnownDLLs: {sorted(set(imports) - KNOWN_DLLS)}")
    symbols = set(run(nm, exe).decode().split())
    prefix = "_" if bits == 32 else ""
    for symbol in ("__stack_chk_guard", "__stack_chk_fail"):
        if prefix + symbol not in symbols:
            raise AssertionError(f"no stack protector ({symbol})")
    # A checked function comes only where a call needs one.
    checked = sorted(s for s in symbols if re.fullmatch(r"_?__(mem|str)[a-z]*_chk", s))
    return (f"{bits}-bit, imports {', '.join(imports)}; stack protector"
            + (f", {', '.join(checked)}" if checked else "")), checked


def main():
    objdump, nm, version, bits, *programs = sys.argv[1:]
    failed = False
    checked = []
    for exe in programs:
        try:
            build, checked_here = check_build(exe, objdump, nm, int(bits))
            checked += checked_here
            report = [build, check_icon(exe), check_version(exe, version),
                      check_manifest(exe, os.path.basename(exe) == "monedit.exe")]
            print(f"{os.path.basename(exe)}: " + "; ".join(report))
        except AssertionError as failure:
            print(f"FAIL {exe}: {failure}", file=sys.stderr)
            failed = True
    if not checked:
        print("FAIL: no program has a checked buffer function (_FORTIFY_SOURCE)", file=sys.stderr)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
