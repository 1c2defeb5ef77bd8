"""A private X display (Xvfb) and real input through xdotool.

What a bare X server without a window manager does, and how this copes:
- `xdotool windowactivate` needs a window manager; the focus is given with
  `windowfocus --sync` instead, and given back to the editor by hand after
  each of its modal boxes closes (nothing else does).
- Windows are not decorated, so pointer positions are taken relative to the
  window (`mousemove --window`), wherever it was put.
- The server runs with -noreset: otherwise it resets, and with it pointer and
  focus, whenever its last client leaves.
- The pointer is parked in a corner before each session, so that nothing
  depends on where it happened to be.
"""

import os
import re
import subprocess
import time


class XDisplay:
    def __init__(self, width=1024, height=768):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-noreset", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number}"
        self.size = (width, height)
        self.env = dict(os.environ, DISPLAY=self.name)
        self.xdo("mousemove", "--sync", str(width - 1), str(height - 1))

    def close(self):
        self.server.terminate()
        self.server.wait(10)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- xdotool -----------------------------------------------------------
    def xdo(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def windows(self, pid):
        """The mapped top-level windows of a process: {id: (name, x, y, w, h)}."""
        out = self.xdo("search", "--all", "--onlyvisible", "--pid", str(pid), "--name", "", check=False)
        found = {}
        for wid in out.split():
            geometry = self.xdo("getwindowgeometry", "--shell", wid, check=False)
            values = dict(re.findall(r"(\w+)=(\d+)", geometry))
            if "WIDTH" not in values:
                continue
            name = self.xdo("getwindowname", wid, check=False).rstrip("\n")
            found[int(wid)] = (name, int(values["X"]), int(values["Y"]),
                               int(values["WIDTH"]), int(values["HEIGHT"]))
        return found

    def wait_window(self, pid, match, timeout=20, what="window"):
        """Waits for a mapped window of pid for which match(name, w, h) holds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for wid, (name, _x, _y, w, h) in self.windows(pid).items():
                if match(name, w, h):
                    return wid
            time.sleep(0.1)
        raise AssertionError(f"no {what} appeared; mapped: {self.windows(pid)}")

    def wait_gone(self, pid, wid, timeout=20, what="window"):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if wid not in self.windows(pid):
                return
            time.sleep(0.1)
        raise AssertionError(f"the {what} did not close")

    def stacking(self):
        """The root window's children, top of the stacking order first (the
        order in which xwininfo lists them)."""
        out = subprocess.run(["xwininfo", "-root", "-children"], env=self.env, capture_output=True,
                             text=True, check=True).stdout
        return [int(wid, 16) for wid in re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.M)]

    def prop(self, wid, name):
        """A window property as xprop prints it after the "=", or None."""
        out = subprocess.run(["xprop", "-id", str(wid), name], env=self.env, capture_output=True,
                             text=True).stdout
        return out.split("=", 1)[1].strip() if "=" in out else None

    def transient_for(self, wid):
        out = subprocess.run(["xprop", "-id", str(wid), "WM_TRANSIENT_FOR"], env=self.env, capture_output=True,
                             text=True).stdout
        found = re.search(r"window id # (0x[0-9a-f]+)", out)
        return int(found.group(1), 16) if found else None

    def geometry(self, wid):
        """Where a window's client area lies on the screen, and its size.
        (xwininfo, not xdotool: under a window manager that puts the window
        in a frame, xdotool's getwindowgeometry adds the window's place in
        its frame twice.)"""
        out = subprocess.run(["xwininfo", "-id", str(wid)], env=self.env, capture_output=True, text=True,
                             check=True).stdout
        values = dict(re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s*(-?\d+)",
                                 out, re.M))
        return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def root(self):
        return int(self.xdo("search", "--maxdepth", "0", "--name", "").split()[0])

    def focus(self, wid):
        self.xdo("windowfocus", "--sync", str(wid))
        time.sleep(0.1)

    def focused(self):
        return int(self.xdo("getwindowfocus", "-f").strip())

    def key(self, *keys):
        self.xdo("key", "--delay", "60", *keys)
        time.sleep(0.15)

    def type(self, text):
        self.xdo("type", "--delay", "60", text)
        time.sleep(0.15)

    def click(self, wid, x, y):
        self.xdo("mousemove", "--window", str(wid), "--sync", str(x), str(y), "click", "1")
        time.sleep(0.2)

    # --- pictures ----------------------------------------------------------
    def screenshot(self, path):
        subprocess.run(["import", "-display", self.name, "-window", "root", path], check=True)

    def colours(self, path, x, y, w, h):
        """The colours (r, g, b) of a part of a screenshot, with their counts."""
        out = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8",
                              "-format", "%c", "histogram:info:-"],
                             check=True, capture_output=True, text=True).stdout
        counts = {}
        for count, r, g, b in re.findall(r"^\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)", out, re.M):
            counts[(int(r), int(g), int(b))] = int(count)
        return counts
