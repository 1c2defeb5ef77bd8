#!/usr/bin/env python3
"""End-to-end sessions with the Windows build (monedit.exe) under Wine, on a
private X display, with real keys and clicks.

    wine_e2e.py CASE --monedit EXE --stockdump EXE --wine WINE --prefix PREFIX
                     --source SOURCE_DIR --pictures ART_PICTURES --artifacts DIR

The prefix is the one the build tree's wine_prefix test prepared (wineboot,
Wine's faces in its Fonts folder, X11 Driver Managed=N); CTest runs one
session in it at a time, and each session ends the prefix's Wine processes
(wineserver -k) and its own X server. Wine without a window manager draws
each window's frame and title bar itself inside the X window, so the editor's
X window is larger than its client area: the client area is measured from
the screenshots. What Wine does and Windows may not, the sessions leave
alone (see the README's Windows section).
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree clean

import argparse
import os
import re
import shutil
import stat
import struct
import subprocess
import tempfile
import time
import zipfile

from monfile import FILE_SIZE, MonsterImage, parse_stock, sample_image, stock_image
from xsession import XDisplay

EDITOR_CLIENT = (620, 428)
ABOUT_SIZE = (334, 197)
EXE_CLASS = "monedit.exe"
ERROR_CAPTION = "monedit"

# Where to click, in client coordinates: the middle of each control.
AT = {
    "Name": (300, 210),
    "QuitandSave": (298, 108),
    "About": (508, 400),
}
ABOUT_OK = (151 + 33, 164 + 11)
NAME_FIELD = (204, 201, 394, 18)

# Parts of the client area where no control lies over the background: the
# legend of the colour codes at the top right, the strip at the left below
# the record number.
BARE_BACKGROUND = [(416, 0, 204, 120), (0, 40, 90, 388)]

RED = (255, 0, 0)
YELLOW = (255, 255, 0)
BASE_GREEN = (0, 128, 0)


def code_table(source):
    """The colour codes with their (r, g, b), from the code table itself."""
    with open(os.path.join(source, "colourtext", "ColourCodes.h")) as f:
        rows = re.findall(r"\{'(.)', 0x([0-9A-Fa-f]{8}), \d+\}", f.read())
    table = []
    for code, value in rows:
        bgr = int(value, 16)
        table.append((code, (bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF)))
    if len(table) != 15:
        raise AssertionError(f"read {len(table)} colour codes")
    return table


def legend_cells(source):
    """LegendCell(i) of the background's layout, read from its formula."""
    with open(os.path.join(source, "art", "BackgroundLayout.h")) as f:
        found = re.search(r"ArtRect\{(\d+) \+ \(index % (\d+)\) \* (\d+), (\d+) \+ \(index / \d+\) \* (\d+), "
                          r"(\d+), (\d+)\}", f.read())
    left, per_row, dx, top, dy, w, h = map(int, found.groups())
    return [(left + (i % per_row) * dx, top + (i // per_row) * dy, w, h) for i in range(15)]


def raw_picture(path):
    """A painted picture's ".pixels" file: (width, height, {(x, y): (r, g, b)}
    reader); the rows are 32-bit pixels 0xffRRGGBB in little-endian order."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"PIX1":
        raise AssertionError(f"{path} is no raw picture")
    width, height, _format = struct.unpack_from("<III", data, 4)

    def at(x, y):
        i = 16 + 4 * (y * width + x)
        return (data[i + 2], data[i + 1], data[i])
    return width, height, at


def centred(outer, size):
    x, y, w, h = outer
    return (x + (w - size[0]) // 2, y + (h - size[1]) // 2)


class Screenshot:
    """The pixels of a screenshot of the whole display."""

    def __init__(self, path, size):
        self.path, (self.width, self.height) = path, size
        self.rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                  capture_output=True).stdout

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def count(self, rect, colour, tolerance=0):
        x0, y0, w, h = rect
        return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w)
                   if all(abs(a - b) <= tolerance for a, b in zip(self.at(x, y), colour)))

    def uniform_column(self, x, top, bottom):
        return len({self.at(x, y) for y in range(top, bottom)}) == 1

    def uniform_row(self, y, left, right):
        return len({self.at(x, y) for x in range(left, right)}) == 1

    def client_area(self, window):
        """The client area of a framed window (x, y, w, h on the screen):
        inside the frame, whose edges are lines of one colour each, and below
        the title bar, which ends in such a line too; the picture inside is no
        line of one colour anywhere."""
        x, y, w, h = window
        mid_top, mid_bottom = y + h // 3, y + 2 * h // 3
        left = x
        while left < x + w // 2 and self.uniform_column(left, mid_top, mid_bottom):
            left += 1
        right = x + w - 1
        while right > x + w // 2 and self.uniform_column(right, mid_top, mid_bottom):
            right -= 1
        bottom = y + h - 1
        while bottom > y + h // 2 and self.uniform_row(bottom, left, right + 1):
            bottom -= 1
        top = y + h // 2
        while top > y and not self.uniform_row(top - 1, left, right + 1):
            top -= 1
        return (left, top, right - left + 1, bottom - top + 1)


class Wine:
    """monedit.exe under Wine on the display, in the prepared prefix, with a
    home and XDG directories of the session's own."""

    def __init__(self, args, display, artifacts):
        self.args, self.display, self.artifacts = args, display, artifacts
        home = tempfile.mkdtemp(prefix="home-", dir=artifacts)
        runtime = tempfile.mkdtemp(prefix="runtime-", dir=artifacts)
        os.chmod(runtime, stat.S_IRWXU)
        # Wine's trace of DrawText says which texts the boxes draw: the only
        # way to read a box's text from outside.
        self.env = dict(display.env, WINEPREFIX=args.prefix, WINEDEBUG="-all,trace+text",
                        WINEDLLOVERRIDES="mscoree,mshtml=", HOME=home, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_STATE_HOME=os.path.join(home, ".local", "state"))
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wineserver = os.path.join(os.path.dirname(shutil.which(args.wine) or args.wine), "wineserver")
        if not os.access(self.wineserver, os.X_OK):
            self.wineserver = "wineserver"
        self.processes = []

    def log_path(self, label):
        return os.path.join(self.artifacts, f"{label}.log")

    def start(self, label, cwd, command=None):
        """monedit.exe, or the Windows program and arguments of command."""
        log = open(self.log_path(label), "wb")
        process = subprocess.Popen([self.args.wine, *(command or [self.args.monedit])], cwd=cwd, env=self.env,
                                   stdout=log, stderr=subprocess.STDOUT)
        self.processes.append((process, log))
        return process

    def run(self, *command, cwd=None):
        return subprocess.run([self.args.wine, *command], cwd=cwd, env=self.env, check=True,
                              capture_output=True).stdout

    def probe(self, *arguments, cwd=None):
        """win32_probe's lines (the program's trace stays out of them)."""
        out = subprocess.run([self.args.wine, self.args.probe, *arguments], cwd=cwd, env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120).stdout
        return out.decode("utf-8").replace("\r\n", "\n").splitlines()

    def close(self):
        subprocess.run([self.wineserver, "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run([self.wineserver, "-w"], env=self.env, stderr=subprocess.DEVNULL)
        for process, log in self.processes:
            if process.poll() is None:
                process.kill()
            process.wait()
            log.close()


class Session:
    def __init__(self, args, display, wine):
        self.args, self.display, self.wine = args, display, wine
        self.artifacts = args.artifacts
        self.game_dir = tempfile.mkdtemp(prefix="game-", dir=self.artifacts)
        self.game_file = os.path.join(self.game_dir, "vmobs.dat")
        if args.from_zip:
            # The archive unpacked into the game's folder, as an operator
            # does, and its own monedit.exe started there.
            with zipfile.ZipFile(args.from_zip) as archive:
                archive.extractall(self.game_dir)
            args.monedit = os.path.join(self.game_dir, "monedit.exe")
        self.shots = 0
        self.editor = None      # the editor's X window
        self.origin = None      # the top left of its client area on the screen
        self.process = None

    # --- windows -------------------------------------------------------------
    def program_windows(self):
        """The program's mapped windows: {id: (name, x, y, w, h, pid)}."""
        d = self.display
        out = d.xdo("search", "--all", "--onlyvisible", "--classname", EXE_CLASS, check=False)
        found = {}
        for wid in out.split():
            values = dict(re.findall(r"(\w+)=(\d+)", d.xdo("getwindowgeometry", "--shell", wid, check=False)))
            if "WIDTH" not in values:
                continue
            pid = d.prop(int(wid), "_NET_WM_PID")
            found[int(wid)] = (d.xdo("getwindowname", wid, check=False).rstrip("\n"),
                               int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]),
                               int(pid) if pid and pid.isdigit() else None)
        return found

    def wait_window(self, match, what, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for wid, (name, _x, _y, w, h, _pid) in self.program_windows().items():
                if match(name, w, h):
                    return wid
            if self.process is not None and self.process.poll() is not None:
                break
            time.sleep(0.1)
        self.screenshot("missing")
        raise AssertionError(f"no {what} appeared; mapped: {self.program_windows()}")

    def wait_gone(self, wid, what, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if wid not in self.program_windows():
                return
            time.sleep(0.1)
        self.screenshot("stuck")
        raise AssertionError(f"the {what} did not close")

    def box(self, caption, text=None, label="monedit"):
        """The box with this caption, once it has drawn its text."""
        box = self.wait_window(lambda n, _w, _h: n == caption, f'"{caption}" box')
        if text is not None:
            deadline = time.monotonic() + 10
            while text not in self.drawn_texts(label):
                if time.monotonic() > deadline:
                    self.screenshot("text-missing")
                    raise AssertionError(f'the "{caption}" box does not say {text!r}')
                time.sleep(0.1)
        return box

    def drawn_texts(self, label):
        with open(self.wine.log_path(label), "rb") as f:
            log = f.read().decode("latin-1")
        return set(re.findall(r'trace:text:DrawTextExW L"((?:[^"\\]|\\.)*)"', log))

    def about_box(self):
        return self.wait_window(lambda _n, w, h: (w, h) == ABOUT_SIZE, "About box")

    def editor_window(self):
        self.editor = self.wait_window(
            lambda _n, w, h: w > EDITOR_CLIENT[0] and h > EDITOR_CLIENT[1], "editor window")
        return self.editor

    def geometry(self, wid):
        _name, x, y, w, h, _pid = self.program_windows()[wid]
        return (x, y, w, h)

    # --- input -----------------------------------------------------------------
    def press(self, wid, *keys):
        """Keys to one of the program's windows, which gets the X focus first."""
        self.display.focus(wid)
        self.display.key(*keys)

    def answer(self, caption, key, text=None):
        box = self.box(caption, text)
        self.screenshot(caption.lower().replace(" ", "-"))
        self.press(box, key)
        self.wait_gone(box, f'"{caption}" box')
        return box

    def measure_client(self, shot):
        return shot.client_area(self.geometry(self.editor))

    def click(self, control):
        """A click on a control of the editor, at its place in the client area."""
        self.click_at(self.origin[0] + AT[control][0], self.origin[1] + AT[control][1])

    def click_at(self, x, y):
        # Not --sync: it waits for the pointer to move, which it does not do
        # when it is there already (a second click at the same place).
        self.display.xdo("mousemove", str(x), str(y), "sleep", "0.1", "click", "1")
        time.sleep(0.3)

    def screenshot(self, step):
        self.shots += 1
        path = os.path.join(self.artifacts, f"{self.shots:02d}-{step}.png")
        self.display.screenshot(path)
        return Screenshot(path, self.display.size)

    def start(self, label="monedit"):
        self.process = self.wine.start(label, self.game_dir)
        return self.process

    def wait_exit(self, process=None, timeout=30):
        process = process or self.process
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.screenshot("hanging")
            raise AssertionError("the program did not end")

    def dismiss_about(self):
        about = self.about_box()
        self.press(about, "Return")
        self.wait_gone(about, "About box")
        self.editor_window()
        self.origin = self.measure_client(self.screenshot("editor"))[:2]

    def write_game_file(self, image):
        with open(self.game_file, "wb") as f:
            f.write(image.data)

    def stock(self):
        return parse_stock(self.wine.run(self.args.stockdump).decode("ascii"))


def expect_file(path, expected, what):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != len(expected.data):
        raise AssertionError(f"{what}: vmobs.dat has {len(data)} bytes")
    differences = expected.differences(MonsterImage(data))
    if differences:
        raise AssertionError(f"{what}: vmobs.dat differs:\n  " + "\n  ".join(differences[:20]))


# --- the sessions --------------------------------------------------------

def no_file_session(s):
    """No vmobs.dat: the warning before any window, answered by Enter; the
    stock set, a coloured name and a number typed, Quit & Save: the stock
    file with those two fields changed, byte for byte."""
    stock = s.stock()
    s.start()
    warning = s.box("Warning", "Could not find Vmobs.dat !!!  Initializing default Monsters.")
    if any(w > EDITOR_CLIENT[0] for _n, _x, _y, w, _h, _p in s.program_windows().values()):
        raise AssertionError("the editor window showed before the warning")
    if os.path.exists(s.game_file):
        raise AssertionError("vmobs.dat was written at start-up")
    s.answer("Warning", "Return")
    s.dismiss_about()
    s.screenshot("stock-record-1")

    s.click("Name")
    s.display.key("End", "shift+Home")
    s.display.type("`@Fire `$Drake")
    s.display.key("Return")                  # stores the name, on to Hit_Points
    s.display.key("End", "shift+Home")
    s.display.type("777")
    s.display.key("Return")
    expected = stock_image(stock)
    expected.set_text(1, "Name", "`@Fire `$Drake")
    expected.set_number(1, "HitPoints", 777)

    deadline = time.monotonic() + 10
    while True:
        shot = s.screenshot("coloured-name")
        x, y = s.origin
        field = (x + NAME_FIELD[0], y + NAME_FIELD[1], NAME_FIELD[2], NAME_FIELD[3])
        red, yellow, green = (shot.count(field, colour, 24) for colour in (RED, YELLOW, BASE_GREEN))
        if red >= 5 and yellow >= 5 and green == 0:
            break
        if time.monotonic() > deadline:
            raise AssertionError(f"the name is not shown in red and yellow alone ({red} red, {yellow} yellow, "
                                 f"{green} base green pixels)")
        time.sleep(0.5)

    s.click("QuitandSave")
    code = s.wait_exit()
    if code != 0:
        raise AssertionError(f"exit status {code} after Quit & Save")
    expect_file(s.game_file, expected, "after Quit & Save")


def second_copy_session(s):
    """A second start while the first window is minimised restores it and
    gives it the focus, and ends, showing no window of its own and leaving
    the file alone."""
    sample = sample_image(seed=13)
    s.write_game_file(sample)
    before = os.stat(s.game_file).st_mtime_ns
    first = s.start("first")
    s.dismiss_about()
    d = s.display
    first_pid = s.program_windows()[s.editor][5]
    full = s.geometry(s.editor)
    # Minimised from its system menu: without a window manager, Wine shows
    # the window as a short title bar at the bottom left of the screen.
    s.press(s.editor, "alt+space", "n")
    s.wait_window(lambda _n, w, h: w < EDITOR_CLIENT[0] and h < EDITOR_CLIENT[1], "minimised editor window")
    d.focus(d.root())
    s.screenshot("minimised")

    second = s.wine.start("second", s.game_dir)
    strangers = set()
    deadline = time.monotonic() + 30
    while second.poll() is None and time.monotonic() < deadline:
        strangers.update(wid for wid, (*_rest, pid) in s.program_windows().items() if pid != first_pid)
        time.sleep(0.05)
    code = s.wait_exit(second)
    if code != 0:
        raise AssertionError(f"the second copy ended with status {code}")
    if strangers:
        raise AssertionError(f"the second copy showed windows: {strangers}")
    deadline = time.monotonic() + 10
    while (d.focused() != s.editor or s.geometry(s.editor) != full) and time.monotonic() < deadline:
        time.sleep(0.1)
    if s.geometry(s.editor) != full:
        raise AssertionError(f"the running copy was not restored: {s.geometry(s.editor)}, not {full}")
    if d.focused() != s.editor:
        raise AssertionError(f"the running copy did not come forward: the focus is on {d.focused()}")
    if d.stacking()[0] != s.editor:
        raise AssertionError("the running copy is not on top")
    s.screenshot("brought-forward")
    if first.poll() is not None:
        raise AssertionError("the first copy ended")
    if os.stat(s.game_file).st_mtime_ns != before:
        raise AssertionError("the second copy touched vmobs.dat")

    s.click("QuitandSave")
    if s.wait_exit(first) != 0:
        raise AssertionError("Quit & Save did not end the program with status 0")
    expect_file(s.game_file, sample, "saved without edits")


def read_only_session(s):
    """vmobs.dat with the read-only attribute: Quit & Save shows "File access
    denied" and the window stays with the edit, the file as it was and nothing
    left beside it; with the attribute taken away, Quit & Save writes it."""
    sample = sample_image(seed=17)
    s.write_game_file(sample)
    s.wine.run("cmd", "/c", "attrib", "+r", "vmobs.dat", cwd=s.game_dir)
    if os.stat(s.game_file).st_mode & 0o222:
        raise AssertionError("attrib +r left vmobs.dat writable")
    s.start()
    s.dismiss_about()
    s.click("Name")
    s.display.key("End", "shift+Home")
    s.display.type("Kept `@Despite")
    s.display.key("Return")
    expected = sample.copy()
    expected.set_text(1, "Name", "Kept `@Despite")

    s.click("QuitandSave")
    box = s.box(ERROR_CAPTION, "File access denied")
    s.screenshot("access-denied")
    s.press(box, "Return")
    s.wait_gone(box, "error box")
    time.sleep(0.5)
    if s.process.poll() is not None:
        raise AssertionError(f"the program ended (status {s.process.returncode}) after the failed save")
    if s.editor not in s.program_windows():
        raise AssertionError("the window closed after the failed save")
    expect_file(s.game_file, sample, "after the failed save")
    leftovers = sorted(set(os.listdir(s.game_dir)) - {"vmobs.dat"})
    if leftovers:
        raise AssertionError(f"the failed save left {leftovers}")

    s.wine.run("cmd", "/c", "attrib", "-r", "vmobs.dat", cwd=s.game_dir)
    s.click("QuitandSave")
    if s.wait_exit() != 0:
        raise AssertionError("Quit & Save did not end the program with status 0")
    expect_file(s.game_file, expected, "after Quit & Save without the attribute")


def layout_session(s):
    """The editor window and the About box measured from screenshots: the
    client area's size, both windows in the middle of the screen, the About
    box above the editor, the legend of the background picture in its cells
    with the code colours, the level in red; the About box
    closes by Enter and, shown again from its hot area, by a click on OK."""
    s.write_game_file(sample_image(seed=19))
    s.start()
    about = s.about_box()
    editor = s.editor_window()
    screen = (0, 0, *s.display.size)
    shot = s.screenshot("layout")
    frame = s.geometry(editor)
    client = s.measure_client(shot)
    report = [f"editor window {frame[2]}x{frame[3]} at {frame[0]},{frame[1]}, "
              f"client area {client[2]}x{client[3]} at {client[0]},{client[1]}"]
    if client[2:] != EDITOR_CLIENT:
        raise AssertionError(f"the client area is {client[2]}x{client[3]}")
    if frame[:2] != centred(screen, frame[2:]):
        raise AssertionError(f"the editor window is at {frame[:2]}, not at {centred(screen, frame[2:])}")
    box = s.geometry(about)
    report.append(f"About box {box[2]}x{box[3]} at {box[0]},{box[1]}")
    if box[2:] != ABOUT_SIZE or box[:2] != centred(screen, ABOUT_SIZE):
        raise AssertionError(f"the About box is {box}, not {ABOUT_SIZE} at {centred(screen, ABOUT_SIZE)}")
    order = s.display.stacking()
    if order.index(about) > order.index(editor):
        raise AssertionError("the About box is below the editor window")
    s.press(about, "Return")
    s.wait_gone(about, "About box")

    shot = s.screenshot("editor")
    if s.measure_client(shot) != client:
        raise AssertionError(f"the client area moved to {s.measure_client(shot)}")
    for (code, colour), (x, y, w, h) in zip(code_table(s.args.source), legend_cells(s.args.source)):
        hits = shot.count((client[0] + x, client[1] + y, w, h), colour)
        if hits < 20:
            raise AssertionError(f"the legend's cell of `{code} has {hits} pixels of {colour}")
    report.append(f"legend cells: the fifteen code colours, exact")
    width, height, picture = raw_picture(os.path.join(s.args.pictures, "background.pixels"))
    if (width, height) != EDITOR_CLIENT:
        raise AssertionError(f"the background picture is {width}x{height}")
    for x0, y0, w, h in BARE_BACKGROUND:
        wrong = [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)
                 if shot.at(client[0] + x, client[1] + y) != picture(x, y)]
        if wrong:
            x, y = wrong[0]
            raise AssertionError(f"{len(wrong)} pixels of the background at {x0},{y0} {w}x{h} differ from the "
                                 f"picture, first at {x},{y}: {shot.at(client[0] + x, client[1] + y)}, "
                                 f"not {picture(x, y)}")
    report.append(f"background: {len(BARE_BACKGROUND)} areas without controls exactly as painted")
    reds = shot.count((client[0] + 89, client[1] + 24, 6, 13), RED, 24)
    if reds < 3:
        raise AssertionError(f"the level shows no red text ({reds} pixels)")
    report.append(f"level: {reds} red pixels")
    # The fields have no border: the system edit's own line would show as grey
    # along each of them.
    greys = shot.count((client[0] + 198, client[1] + 221, 400, 140), (158, 158, 158))
    if greys:
        raise AssertionError(f"the fields show a border ({greys} grey pixels)")
    report.append("fields: no border")

    s.origin = client[:2]
    s.click("About")
    again = s.about_box()
    if s.geometry(again) != box:
        raise AssertionError(f"the About box came back at {s.geometry(again)}, not at {box}")
    s.click_at(box[0] + ABOUT_OK[0], box[1] + ABOUT_OK[1])
    s.wait_gone(again, "About box")
    s.screenshot("about-closed")
    if s.process.poll() is not None:
        raise AssertionError("the program ended")
    print("\n".join(report))


def planted_session(s):
    """A library under the name of each system library outside the KnownDLLs
    that the editor's controls and pictures need (comctl32, riched20, and
    msimg32, whose alpha blend gdi32 also has) planted in the game's folder,
    where monedit.exe lies and starts, with Wine told to prefer a native
    library to its own: none of
    them is loaded (the marker each leaves when loaded never appears), and the
    editor shows its fields' text, the name in its code colours, and saves."""
    planted = ("comctl32.dll", "msimg32.dll", "riched20.dll")
    program = os.path.join(s.game_dir, "monedit.exe")
    shutil.copyfile(s.args.monedit, program)
    s.args.monedit = program
    for name in planted:
        shutil.copyfile(s.args.planted, os.path.join(s.game_dir, name))
    s.wine.env["WINEDLLOVERRIDES"] += ";" + ",".join(name[:-4] for name in planted) + "=n,b"
    sample = sample_image(seed=23)
    sample.set_text(1, "Name", "`@Fire `$Drake")
    s.write_game_file(sample)

    def loaded():
        return sorted(name for name in os.listdir(s.game_dir) if name.endswith(".loaded"))

    s.start()
    s.dismiss_about()
    deadline = time.monotonic() + 10
    while True:
        shot = s.screenshot("planted")
        x, y = s.origin
        field = (x + NAME_FIELD[0], y + NAME_FIELD[1], NAME_FIELD[2], NAME_FIELD[3])
        red, yellow = (shot.count(field, colour, 24) for colour in (RED, YELLOW))
        if red >= 5 and yellow >= 5:
            break
        if time.monotonic() > deadline:
            raise AssertionError(f"the name is not shown in red and yellow ({red} red, {yellow} yellow pixels); "
                                 f"planted libraries loaded: {loaded()}")
        time.sleep(0.5)
    if loaded():
        raise AssertionError(f"the editor loaded the planted {loaded()}")
    s.click("QuitandSave")
    if s.wait_exit() != 0:
        raise AssertionError("Quit & Save did not end the program with status 0")
    expect_file(s.game_file, sample, "after Quit & Save")
    if loaded():
        raise AssertionError(f"the editor loaded the planted {loaded()}")
    print(f"planted {', '.join(planted)}: none loaded; the name shown in {red} red and {yellow} yellow pixels")


# --- the command line's messages -----------------------------------------

VERSION_LINE = re.compile(r"monedit \d+\.\d+")
USAGE = "Usage: monedit [--help | --version]"
REFUSED = "unknown option '--bogus' (monedit takes only --help and --version)"
NOT_ANSWERED = "already running, but the running copy did not answer"
# The running copy's lock, held by the probe (which has no window to answer).
ONE_COPY_MUTEX = "Local\\VarnholtMonsterEditor-monedit"


def messages_session(s):
    """--help, --version, an unknown option and a second copy whose first
    copy does not answer: redirected, the text arrives in the file or pipe
    with Windows' line ends; started from a console, it shows in that
    console; started with neither (as from Explorer), it shows in a box of
    the program's own, which Enter closes; the exit status is the same each
    way, and no other window opens."""
    exe = s.args.monedit
    report = []

    # Redirected: the streams stay as they are.
    for argument, status, stream, expected in [
            ("--version", 0, "stdout", None), ("--help", 0, "stdout", USAGE), ("--bogus", 2, "stderr", REFUSED)]:
        done = subprocess.run([s.args.wine, exe, argument], cwd=s.game_dir, env=s.wine.env, capture_output=True,
                              timeout=60)
        out = getattr(done, stream).decode("latin-1")
        other = (done.stderr if stream == "stdout" else done.stdout).decode("latin-1")
        # Wine's own trace shares standard error: only the program's lines count.
        program_lines = [line for line in out.split("\n") if line and "trace:" not in line]
        if done.returncode != status:
            raise AssertionError(f"redirected {argument}: exit status {done.returncode}")
        if expected is None:
            ok = len(program_lines) == 1 and VERSION_LINE.fullmatch(program_lines[0].rstrip("\r"))
        else:
            ok = any(line.rstrip("\r").endswith(expected) for line in program_lines)
        if not ok or any(not line.endswith("\r") for line in program_lines):
            raise AssertionError(f"redirected {argument}: {stream} holds {program_lines!r}")
        if stream == "stdout" and [l for l in other.split("\n") if l and "trace:" not in l]:
            raise AssertionError(f"redirected {argument}: standard error holds {other!r}")
        report.append(f"redirected {argument}: {stream}, exit {status}")
    # The window layer of Windows takes no options of its own: Qt's are
    # refused as any other, however they are written and whatever follows.
    for arguments in (["-style", "fusion"], ["-style", "fusion", "--version"], ["--display", ":9"],
                      ["-platform", "windows"], ["-style=fusion", "--help"]):
        done = subprocess.run([s.args.wine, exe, *arguments], cwd=s.game_dir, env=s.wine.env, capture_output=True,
                              timeout=60)
        said = [line.rstrip("\r") for line in done.stderr.decode("latin-1").split("\n") if line and "trace:" not in line]
        printed = [line for line in done.stdout.decode("latin-1").split("\n") if line and "trace:" not in line]
        refusal = f"unknown option '{arguments[0]}' (monedit takes only --help and --version)"
        if done.returncode != 2 or not any(line.endswith("monedit: " + refusal) for line in said) or printed:
            raise AssertionError(f"redirected {' '.join(arguments)}: exit {done.returncode}, standard error {said!r}, "
                                 f"standard output {printed!r}")
        report.append(f"redirected {' '.join(arguments)}: refused, exit 2")
    if s.program_windows():
        raise AssertionError(f"a redirected start opened windows: {s.program_windows()}")

    # From a console: the text is in the console.
    cases = [("--version", 0, None), ("--help", 0, USAGE), ("--bogus", 2, "monedit: " + REFUSED)]
    for argument, status, expected in cases:
        lines = s.wine.probe("console", exe, argument, cwd=s.game_dir)
        shown = [line[len("console: "):] for line in lines if line.startswith("console: ")]
        found = (any(VERSION_LINE.fullmatch(line) for line in shown) if expected is None
                 else expected in shown)
        if not found or f"exit {status}" not in lines:
            raise AssertionError(f"from a console, {argument}: {lines}")
        report.append(f"from a console {argument}: in the console, exit {status}")
    lines = s.wine.probe("console", "--hold-mutex", ONE_COPY_MUTEX, exe, cwd=s.game_dir)
    if "console: monedit: " + NOT_ANSWERED not in lines or "exit 1" not in lines:
        raise AssertionError(f"from a console, a second copy: {lines}")
    report.append("from a console, second copy not answered: in the console, exit 1")
    if s.program_windows():
        raise AssertionError(f"a start from a console opened windows: {s.program_windows()}")

    # Without any console: a box says it.
    for label, arguments, status, caption_text in [
            ("help", [exe, "--help"], 0, USAGE), ("version", [exe, "--version"], 0, "monedit "),
            ("bogus", [exe, "--bogus"], 2, REFUSED),
            ("second", ["--hold-mutex", ONE_COPY_MUTEX, exe], 1, NOT_ANSWERED)]:
        s.process = s.wine.start(label, s.game_dir, [s.args.probe, "detached", *arguments])
        box = s.box(ERROR_CAPTION, label=label, text=None)
        deadline = time.monotonic() + 10
        while not any(text.startswith(caption_text) for text in s.drawn_texts(label)):
            if time.monotonic() > deadline:
                raise AssertionError(f"without a console, {label}: the box does not say {caption_text!r}: "
                                     f"{sorted(s.drawn_texts(label))}")
            time.sleep(0.1)
        if len(s.program_windows()) != 1:
            raise AssertionError(f"without a console, {label}: windows {s.program_windows()}")
        s.screenshot(f"box-{label}")
        s.press(box, "Return")
        s.wait_gone(box, f"{label} box")
        s.wait_exit()
        with open(s.wine.log_path(label), "rb") as f:
            said = f.read().decode("latin-1")
        if f"exit {status}" not in said.splitlines() and f"exit {status}\r" not in said.splitlines():
            raise AssertionError(f"without a console, {label}: the probe says {said[-200:]!r}")
        report.append(f"without a console, {label}: a box, exit {status}")
    print("\n".join(report))


# --- the end of the Windows session ----------------------------------------

def recovery_folder(s):
    """%LOCALAPPDATA%\\monedit of the prefix's user."""
    users = os.path.join(s.args.prefix, "drive_c", "users")
    for user in os.listdir(users):
        folder = os.path.join(users, user, "AppData", "Local", "monedit")
        if os.path.isdir(os.path.join(users, user, "AppData", "Local")) and user != "Public":
            return folder
    raise AssertionError(f"no user folder in {users}")


def copies(folder):
    if not os.path.isdir(folder):
        return {}
    found = {}
    # Each copy has a lock file beside it, held while its editor runs; a copy
    # is the roster's monster file, then a record of what its session read.
    for name in (name for name in os.listdir(folder) if name.endswith(".dat")):
        with open(os.path.join(folder, name), "rb") as f:
            found[name] = f.read()[:FILE_SIZE]
    return found


def end_session_session(s):
    """Logging off with an unsaved edit: WM_QUERYENDSESSION is answered yes
    with the recovery copy written and no question asked; WM_ENDSESSION ends
    the program (status 0), the copy kept; the next start offers it, Yes
    restores the edit and Quit & Save writes it."""
    sample = sample_image(seed=23)
    s.write_game_file(sample)
    folder = recovery_folder(s)
    before = copies(folder)
    s.start("first")
    s.dismiss_about()
    s.click("Name")
    s.display.key("End", "shift+Home")
    s.display.type("Logoff Troll")
    s.display.key("Return")                  # stored; on to Hit Points
    expected = sample.copy()
    expected.set_text(1, "Name", "Logoff Troll")

    answer = s.wine.probe("query-end-session")
    if answer != ["answer 1"]:
        raise AssertionError(f"WM_QUERYENDSESSION was answered {answer}")
    new = {name: data for name, data in copies(folder).items() if before.get(name) != data}
    if len(new) != 1 or list(new.values())[0] != expected.data:
        raise AssertionError(f"after the query, the recovery copies are {sorted(new)}")
    copy_name = list(new)[0]
    time.sleep(0.5)
    if s.process.poll() is not None:
        raise AssertionError("the program ended on the query alone")
    if any(wid != s.editor for wid in s.program_windows()):
        raise AssertionError(f"the query opened a window: {s.program_windows()}")
    if any("quit" in text.lower() for text in s.drawn_texts("first")):
        raise AssertionError("the query asked a question")
    s.screenshot("after-query")

    s.wine.probe("end-session")
    code = s.wait_exit()
    if code != 0:
        raise AssertionError(f"the program ended with status {code} at the end of the session")
    if copies(folder).get(copy_name) != expected.data:
        raise AssertionError("the recovery copy is gone or changed after the session ended")
    expect_file(s.game_file, sample, "after the session ended")

    s.start()
    s.answer("Confirm", "Return", "Monsters changed in an earlier session were never saved. Restore them?")
    s.dismiss_about()
    s.click("QuitandSave")
    if s.wait_exit() != 0:
        raise AssertionError("Quit & Save did not end the program with status 0")
    expect_file(s.game_file, expected, "after the restored edit was saved")
    if copy_name in copies(folder):
        raise AssertionError("Quit & Save left the recovery copy")
    print(f"query answered yes, copy {copy_name} written and kept, restored at the next start")


# --- screen readers ----------------------------------------------------------

ROLE_CLIENT, ROLE_DIALOG, ROLE_STATICTEXT, ROLE_TEXT, ROLE_PUSHBUTTON = 10, 18, 41, 42, 43
STATE_FOCUSED = 0x4
STATE_FOCUSABLE = 0x100000
STATE_INVISIBLE = 0x8000


def accessible_tree(s):
    """[(window object, [its objects below])] as the probe walks them."""
    import json
    windows = []
    for line in s.wine.probe("tree"):
        node = json.loads(line)
        if "error" in node:
            raise AssertionError(f"a window of the program gives no accessible object: {node}")
        if node["depth"] == 0:
            windows.append((node, []))
        else:
            windows[-1][1].append(node)
    return windows


def window_named(tree, name):
    found = [(top, below) for top, below in tree if top["name"] == name]
    if len(found) != 1:
        raise AssertionError(f"{len(found)} windows named {name!r}: {[t['name'] for t, _ in tree]}")
    return found[0]


def push_buttons(top, below):
    """name -> object: each push button once, with its press, inside the window."""
    x, y, w, h = top["location"]
    found = {}
    for node in below:
        if node["role"] != ROLE_PUSHBUTTON:
            continue
        bx, by, bw, bh = node["location"]
        if node["action"] != "Press":
            raise AssertionError(f"the push button {node['name']!r} has no press")
        if node["name"] in found:
            raise AssertionError(f"the push button {node['name']!r} is there twice")
        if not (bw > 0 and bh > 0 and x <= bx and y <= by and bx + bw <= x + w and by + bh <= y + h):
            raise AssertionError(f"the push button {node['name']!r} lies at {node['location']}, outside "
                                 f"the window at {top['location']}")
        found[node["name"]] = node
    return found


def expect_named(below, what):
    nameless = [n for n in below if not n["name"] and not n["state"] & STATE_INVISIBLE]
    if nameless:
        raise AssertionError(f"nameless objects in {what}: {nameless}")


def accessibility_session(s):
    """What a screen reader reads through Active Accessibility, and what its
    presses do: the About box a dialog with its OK, pressed through the
    reader; the window named without the marquee, each command one push
    button with a press inside it (focused as its focus proxy is), the
    captions as static texts, the fields as texts named by the layout with
    their values; pressing Next moves to
    record 2; the quit question a dialog with its text and its two buttons,
    No pressed through the reader; the About hot area opens the About box."""
    sample = sample_image(seed=19)
    sample.set_text(2, "Name", "Old Troll")
    sample.set_number(2, "HitPoints", 500)
    s.write_game_file(sample)
    s.start()
    about = s.about_box()

    top, below = window_named(accessible_tree(s), "About")
    if top["role"] != ROLE_DIALOG:
        raise AssertionError(f"the About box's role is {top['role']}, not a dialog")
    if set(push_buttons(top, below)) != {"OK"}:
        raise AssertionError(f"the About box's push buttons: {sorted(push_buttons(top, below))}")
    expect_named(below, "the About box")
    if s.wine.probe("press", "About", "OK") != ["pressed: 0"]:
        raise AssertionError("the About box's OK could not be pressed")
    s.wait_gone(about, "About box")
    s.editor_window()
    s.origin = s.measure_client(s.screenshot("editor"))[:2]

    def editor_objects():
        top, below = window_named(accessible_tree(s), "Varnholt Monster Editor")
        return top, below, {n["name"]: n for n in below if n["role"] == ROLE_TEXT}

    top, below, fields = editor_objects()
    if top["role"] != ROLE_CLIENT:
        raise AssertionError(f"the window's role is {top['role']}")
    found = push_buttons(top, below)
    commands = {"Quit & Save", "Quit without saving", "Previous", "Next",
                "Restore Default (this monster)", "Restore Default (all monsters)", "About"}
    if set(found) != commands:
        raise AssertionError(f"push buttons {sorted(found)}, expected {sorted(commands)}")
    for name in commands - {"About"}:
        if not found[name]["state"] & STATE_FOCUSABLE:
            raise AssertionError(f"the push button {name!r} cannot take the focus")
    if any(button["value"] for button in found.values()):
        raise AssertionError(f"a push button reads a value: {found}")
    expect_named(below, "the window")
    captions = {n["name"] for n in below if n["role"] == ROLE_STATICTEXT}
    if not {"Name", "Hit Points", "Experience", "Weapon", "Strength", "Gold", "Death String"} <= captions:
        raise AssertionError(f"the captions read {sorted(captions)}")
    expected_fields = {"Monster Number", "Hit Points", "Experience", "Strength", "Gold", "Name", "Weapon",
                       "Death String"}
    if set(fields) != expected_fields:
        raise AssertionError(f"text fields {sorted(fields)}, expected {sorted(expected_fields)}")
    if fields["Monster Number"]["value"] != "1":
        raise AssertionError(f"the record number reads {fields['Monster Number']['value']!r} at start")
    if not fields["Monster Number"]["state"] & STATE_FOCUSED:
        raise AssertionError("the record number, which has the focus, does not say so")
    # Tab goes on to the focus proxy of Quit & Save: its push button has the focus.
    s.press(s.editor, "Tab")
    deadline = time.monotonic() + 10
    while not push_buttons(*editor_objects()[:2])["Quit & Save"]["state"] & STATE_FOCUSED:
        if time.monotonic() > deadline:
            raise AssertionError("Tab to Quit & Save: its push button does not have the focus")
        time.sleep(0.2)

    if s.wine.probe("press", "Varnholt Monster Editor", "Next") != ["pressed: 0"]:
        raise AssertionError("Next could not be pressed")
    deadline = time.monotonic() + 10
    while True:
        _top, _below, fields = editor_objects()
        if fields["Monster Number"]["value"] == "2":
            break
        if time.monotonic() > deadline:
            raise AssertionError(f"pressing Next did not move to record 2: {fields['Monster Number']}")
        time.sleep(0.2)
    if fields["Hit Points"]["value"] != "500" or fields["Name"]["value"] != "Old Troll":
        raise AssertionError(f"record 2 reads {fields['Name']['value']!r}, {fields['Hit Points']['value']!r}")
    s.screenshot("after-press-next")

    s.wine.probe("press", "Varnholt Monster Editor", "Quit without saving")
    box = s.box("Confirm", "Are you sure you want to quit without saving?")
    top, below = window_named(accessible_tree(s), "Confirm")
    if top["role"] != ROLE_DIALOG or top["description"] != "Are you sure you want to quit without saving?":
        raise AssertionError(f"the question reads as {top}")
    if set(push_buttons(top, below)) != {"Yes", "No"}:
        raise AssertionError(f"the question's push buttons: {sorted(push_buttons(top, below))}")
    if not any(n["role"] == ROLE_STATICTEXT and n["name"] == top["description"] for n in below):
        raise AssertionError("the question's text is not among its objects")
    s.screenshot("question")
    if s.wine.probe("press", "Confirm", "No") != ["pressed: 0"]:
        raise AssertionError("No could not be pressed")
    s.wait_gone(box, "question")
    time.sleep(0.5)
    if s.process.poll() is not None:
        raise AssertionError("the program ended after No")

    s.wine.probe("press", "Varnholt Monster Editor", "About")
    s.dismiss_about()
    s.click("QuitandSave")
    if s.wait_exit() != 0:
        raise AssertionError("Quit & Save did not end the program with status 0")
    expect_file(s.game_file, sample, "after the reader's presses")


DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
ABOUT_PORTRAIT_LEFT = 234  # the About box's angel, from its layout
DPI_DISPLAY = (1600, 1200)


def scaled(length, dpi):
    """A length of the layout at this DPI, rounded as Windows' MulDiv does."""
    return (length * dpi + 48) // 96


def drawn_captions(log):
    """The texts the program drew into a box (not those it only measured),
    each with its box and the extent that Wine measured for it as it drew
    it: [(text, (left, top, right, bottom), (cx, cy) or None)]. The window's title,
    which Wine draws in the title bar it paints, is left out."""
    drawn = []
    pending = None
    for line in log.splitlines():
        found = re.search(r'trace:text:DrawTextExW L"((?:[^"\\]|\\.)*)", -?\d+, '
                          r'\[\((-?\d+),(-?\d+)\)-\((-?\d+),(-?\d+)\)\] ([0-9a-f]{8})', line)
        if found:
            text, left, top, right, bottom, flags = found.groups()
            pending = None
            if not int(flags, 16) & 0x400 and text.strip() and "Windows '95" not in text:  # not DT_CALCRECT
                pending = [text, (int(left), int(top), int(right), int(bottom)), None]
                drawn.append(pending)
            continue
        found = re.search(r'trace:font:NtGdiGetTextExtentExW \([^,]*, L"((?:[^"\\]|\\.)*)", -?\d+\) '
                          r'returning (\d+)x(\d+)', line)
        if found and pending and pending[2] is None and found.group(1) == pending[0]:
            pending[2] = (int(found.group(2)), int(found.group(3)))
    return [tuple(entry) for entry in drawn]


def dpi_session(s):
    """At 96, 144 and 192 DPI (the prefix's LogPixels, put back afterwards):
    the editor's client area and the About box scaled by DPI / 96, and every
    caption drawn within its box, by the extents Wine measured for it."""
    s.write_game_file(sample_image(seed=23))
    before = subprocess.run([s.args.wine, "reg", "query", DESKTOP_KEY, "/v", "LogPixels"], env=s.wine.env,
                            capture_output=True)
    old = re.search(r"LogPixels\s+REG_DWORD\s+0x([0-9a-fA-F]+)", before.stdout.decode("latin-1"))
    report = []
    try:
        for dpi in (96, 144, 192):
            s.wine.run("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
            label = f"dpi{dpi}"
            # The font channel traces each extent that DrawText measures.
            traced = s.wine.env["WINEDEBUG"]
            s.wine.env["WINEDEBUG"] = "-all,trace+text,trace+font"
            try:
                s.start(label)
            finally:
                s.wine.env["WINEDEBUG"] = traced
            about_size = (scaled(ABOUT_SIZE[0], dpi), scaled(ABOUT_SIZE[1], dpi))
            client_size = (scaled(EDITOR_CLIENT[0], dpi), scaled(EDITOR_CLIENT[1], dpi))
            about = s.wait_window(lambda _n, w, h: (w, h) == about_size, f"About box of {about_size} at {dpi} DPI")
            s.editor = s.wait_window(lambda _n, w, h: w > client_size[0] and h > client_size[1],
                                     f"editor window at {dpi} DPI")
            time.sleep(1)
            shot = s.screenshot(f"{label}-about")
            s.press(about, "Return")
            s.wait_gone(about, "About box")
            time.sleep(1)
            shot = s.screenshot(f"{label}-editor")
            client = s.measure_client(shot)
            with open(s.wine.log_path(label), "rb") as f:
                captions = drawn_captions(f.read().decode("latin-1"))
            cut = sorted({f"{text!r} ({extent[0]}x{extent[1]} in {r - l}x{b - t})"
                          for text, (l, t, r, b), extent in captions
                          if extent and (extent[0] > r - l or extent[1] > b - t)})
            # The About box's Version line ends before the portrait begins.
            portrait = scaled(ABOUT_PORTRAIT_LEFT, dpi)
            into = sorted({f"{text!r} reaches {l + extent[0]}, the portrait begins at {portrait}"
                           for text, (l, _t, _r, _b), extent in captions
                           if text.startswith("Version") and extent and l + extent[0] > portrait})
            unmeasured = sorted({text for text, _box, extent in captions if not extent})
            report.append(f"{dpi} DPI: client area {client[2]}x{client[3]}, About box {about_size[0]}x"
                          f"{about_size[1]}, {len(captions)} captions drawn, cut: {', '.join(cut) or 'none'}")
            if client[2:] != client_size:
                raise AssertionError(f"at {dpi} DPI the client area is {client[2]}x{client[3]}, not "
                                     f"{client_size[0]}x{client_size[1]}")
            if not captions:
                raise AssertionError(f"at {dpi} DPI no caption was seen drawn")
            if unmeasured:
                raise AssertionError(f"at {dpi} DPI no extent was traced for {unmeasured}")
            if cut:
                raise AssertionError(f"at {dpi} DPI captions are cut: {'; '.join(cut)}")
            if into:
                raise AssertionError(f"at {dpi} DPI {'; '.join(into)}")
            if dpi == 192:
                # Twice the size: the pictures painted at 2x, as they are.
                width, height, picture = raw_picture(os.path.join(s.args.pictures, "background@2x.pixels"))
                for x0, y0, w, h in BARE_BACKGROUND:
                    wrong = sum(1 for y in range(2 * y0, 2 * (y0 + h)) for x in range(2 * x0, 2 * (x0 + w))
                                if shot.at(client[0] + x, client[1] + y) != picture(x, y))
                    if wrong:
                        raise AssertionError(f"at 192 DPI {wrong} pixels of the background at {2 * x0},{2 * y0} "
                                             f"differ from the 2x picture")
                report.append("192 DPI: the bare background is the 2x picture pixel for pixel")
            s.process.kill()
            s.process.wait()
            subprocess.run([s.wine.wineserver, "-k"], env=s.wine.env, stderr=subprocess.DEVNULL)
            subprocess.run([s.wine.wineserver, "-w"], env=s.wine.env, stderr=subprocess.DEVNULL)
    finally:
        print("\n".join(report))
        if old:
            s.wine.run("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(int(old.group(1), 16)),
                       "/f")
        else:
            subprocess.run([s.args.wine, "reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f"], env=s.wine.env,
                           capture_output=True)


CASES = {
    "nofile": no_file_session,
    "secondcopy": second_copy_session,
    "readonly": read_only_session,
    "layout": layout_session,
    "dpi": dpi_session,
    "planted": planted_session,
    "messages": messages_session,
    "endsession": end_session_session,
    "accessibility": accessibility_session,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    for option in ("--monedit", "--stockdump", "--wine", "--prefix", "--source", "--pictures", "--artifacts"):
        parser.add_argument(option, required=True)
    parser.add_argument("--from-zip", help="run the monedit.exe of this archive, unpacked into the game's folder")
    parser.add_argument("--planted", help="the library to plant in the game's folder (the planted case)")
    parser.add_argument("--probe", help="win32_probe.exe (the sessions messages, endsession, accessibility)")
    args = parser.parse_args()
    for name in ("monedit", "stockdump", "prefix", "source", "pictures", "artifacts"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    if args.probe:
        args.probe = os.path.abspath(args.probe)
    args.artifacts = os.path.join(args.artifacts, args.case)
    shutil.rmtree(args.artifacts, ignore_errors=True)
    os.makedirs(args.artifacts)

    with XDisplay(*(DPI_DISPLAY if args.case == "dpi" else ())) as display:
        wine = Wine(args, display, args.artifacts)
        session = Session(args, display, wine)
        try:
            CASES[args.case](session)
        except AssertionError as failure:
            print(f"FAIL {args.case}: {failure}", file=sys.stderr)
            session.screenshot("failed")
            return 1
        finally:
            wine.close()
    print(f"PASS {args.case}; screenshots in {args.artifacts}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
