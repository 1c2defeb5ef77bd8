#!/usr/bin/env python3
"""Start-up of the Windows editor under warm Wine, against a bare Win32 window.

    bench/bench_wine_startup.py BUILD_WINDOWS [rounds]     (15 rounds when not given)

Runs, on a private Xvfb display and in the build tree's Wine prefix (the one
its tests prepare), build-windows/bench/win32/startup_editor_win.exe (the
editor's start as monedit.exe runs it, in a game folder with a vmobs.dat,
ended at the editor window's first frame) and startup_bare_win.exe (a bare
window with one picture made in memory and one line of text, ended at its
first frame), A/B then B/A in turn, after a warm-up round with the Wine
server kept running. It prints the median and spread of each program's time
from its start to its end and of the per-round ratios, and the font
selections and creations of each before its first frame (Wine's trace of
its font calls, from one more run of each). Figures only: nothing passes or
fails on them.
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree clean

import os
import re
import shutil
import statistics
import subprocess
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
from monfile import sample_image  # noqa: E402
from xsession import XDisplay  # noqa: E402


def quantile(values, q):
    values = sorted(values)
    at = q * (len(values) - 1)
    below = int(at)
    above = min(below + 1, len(values) - 1)
    return values[below] + (values[above] - values[below]) * (at - below)


def spread(label, values, unit):
    print(f"  {label:<40} median {statistics.median(values):7.2f}{unit}   quartiles {quantile(values, 0.25):.2f}-"
          f"{quantile(values, 0.75):.2f}   range {min(values):.2f}-{max(values):.2f}")


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) == 3 else 15
    prefix = os.path.join(build, "wineprefix")
    programs = {
        "bare": os.path.join(build, "bench", "win32", "startup_bare_win.exe"),
        "editor": os.path.join(build, "bench", "win32", "startup_editor_win.exe"),
    }
    wine = shutil.which("wine", path="/usr/lib/wine:" + os.environ.get("PATH", "")) or "wine"
    wineserver = os.path.join(os.path.dirname(wine), "wineserver")
    if not os.path.isfile(os.path.join(prefix, "system.reg")):
        print(f"no Wine prefix in {prefix}: run the build's tests once (ctest -R wine_prefix)", file=sys.stderr)
        return 2
    scratch = tempfile.mkdtemp(prefix="bench-wine-")
    game = os.path.join(scratch, "game")
    home = os.path.join(scratch, "home")
    os.makedirs(game)
    os.makedirs(home)
    with open(os.path.join(game, "vmobs.dat"), "wb") as f:
        f.write(sample_image(seed=29).data)
    try:
        with XDisplay() as display:
            env = dict(display.env, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                       HOME=home, XDG_RUNTIME_DIR=scratch, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"),
                       XDG_STATE_HOME=os.path.join(home, ".local", "state"))
            env.pop("WAYLAND_DISPLAY", None)
            # Warm Wine: its server stays up between the runs, and ends by
            # itself a minute after the last (a server already up stays).
            subprocess.run([wineserver, "-p60"], env=env)

            def run(name, debug=None):
                """Runs one program to its end: (milliseconds, its trace).
                Wine's own processes (the desktop, services) outlive it, so
                its output goes to a file, not a pipe that they hold open."""
                trace = os.path.join(scratch, "trace.log")
                with open(trace, "wb") as log:
                    started = time.monotonic()
                    process = subprocess.Popen([wine, programs[name]], cwd=game, stdout=subprocess.DEVNULL,
                                               stderr=log, env=dict(env, WINEDEBUG=debug) if debug else env)
                    # A blocking wait: one with a time-out polls, in steps
                    # of up to 50 ms.
                    guard = threading.Timer(120, process.kill)
                    guard.start()
                    status = process.wait()
                    took = (time.monotonic() - started) * 1000
                    guard.cancel()
                if status != 0:
                    raise SystemExit(f"{name} ended with status {status}")
                with open(trace, "rb") as log:
                    return took, log.read().decode("latin-1")

            times = {"bare": [], "editor": []}
            ratios = []
            for round_ in range(-1, rounds):  # round -1 warms the caches
                order = ("bare", "editor") if round_ % 2 == 0 else ("editor", "bare")
                taken = {name: run(name)[0] for name in order}
                if round_ < 0:
                    continue
                for name in taken:
                    times[name].append(taken[name])
                ratios.append(taken["editor"] / taken["bare"])
            print(f"\nwarm Wine on Xvfb, {rounds} rounds (A/B and B/A in turn), start to first frame")
            spread("bare Win32 window", times["bare"], " ms")
            spread("editor (monedit.exe's start)", times["editor"], " ms")
            spread("per-round ratio editor / bare", ratios, "x ")
            print(f"  start-up: {statistics.median(ratios):.2f}x the bare window")

            print("\nfont calls before the first frame (Wine's trace)")
            for name in ("bare", "editor"):
                _took, log = run(name, "-all,trace+font")
                if os.environ.get("BENCH_FONT_TRACE_DIR"):
                    with open(os.path.join(os.environ["BENCH_FONT_TRACE_DIR"], f"{name}-font.log"), "w") as f:
                        f.write(log)
                selections = len(re.findall(r"trace:font:font_SelectFont 0x", log))
                creations = len(re.findall(r"trace:font:NtGdiHfontCreate ", log))
                print(f"  {name:<8} {selections:6d} font selections, {creations:5d} font creations")
            subprocess.run([wineserver, "-k"], env=env, stderr=subprocess.DEVNULL)
            subprocess.run([wineserver, "-w"], env=env, stderr=subprocess.DEVNULL)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
