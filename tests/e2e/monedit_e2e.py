#!/usr/bin/env python3
"""End-to-end sessions with the real editor on a private X display.

Each case starts the built (or installed) program as a real window in a
scratch game directory, works it with real keys and clicks at the places of
its layout, answers its boxes with Enter or Esc, and compares vmobs.dat
afterwards byte for byte with what the session must have produced, worked out
here from the file format. Every session leaves screenshots in the artifact
directory.

    monedit_e2e.py CASE --monedit PATH --stockdump PATH --artifacts DIR
                        [--listener PATH] [--vmobs PATH] [--lockholder PATH]
                        [--package-from BUILD_DIR]

The stacking case needs --listener (e2e_startup_listener), the import and
restoreimport cases --vmobs (the vmobs command), the lockwait case
--lockholder (e2e_hold_writer_lock); the accessibility case runs on a
session bus of its own (dbus-run-session) with python3-pyatspi.

With --package-from the Debian package is made from that build tree and
installed (as root directly, otherwise through sudo when it asks for no
password, otherwise unpacked into a scratch directory), and the session runs
the installed program. Afterwards the machine is as it was: a monedit package
installed before is installed again, one that was not is removed.
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree clean

import argparse
import contextlib
import fcntl
import glob
import math
import os
import re
import resource
import select
import shutil
import signal
import socket
import stat
import subprocess
import tempfile
import time

from monfile import MAX_STAT, MonsterImage, read_stock, sample_image, stock_image
from xsession import XDisplay

EDITOR_SIZE = (620, 428)
ABOUT_SIZE = (334, 197)

# Where to click, in client coordinates: the middle of each control.
AT = {
    "RecNo": (99, 14),
    "Name": (300, 210),
    "Hit_Points": (300, 234),
    "Exp_Points": (300, 258),
    "Weapon": (300, 282),
    "Strength": (300, 306),
    "Gold": (300, 330),
    "Death": (300, 354),
    "QuitandSave": (298, 108),
    "Quit": (298, 140),
    "Previous": (246, 172),
    "Next": (350, 172),
    "DefaultMonster": (509, 140),
    "AllDefault": (509, 172),
    "About": (508, 400),
}
NAME_FIELD = (204, 201, 394, 18)

# Colours of the codes used below, as the screen shows them.
RED = (255, 0, 0)         # `@
YELLOW = (255, 255, 0)    # `$
BASE_GREEN = (0, 128, 0)


class Editor:
    """One running copy of the program."""

    def __init__(self, display, program, game_dir, artifacts, label, runtime=None, extra_env=None, file_size_limit=None,
                 state_home=None, user=None):
        self.display, self.artifacts, self.label = display, artifacts, label
        if runtime is None:
            runtime = tempfile.mkdtemp(prefix="runtime-", dir=artifacts)
            os.chmod(runtime, stat.S_IRWXU)
            if user is not None:
                os.chown(runtime, user, user)
        self.runtime = runtime
        if state_home is None:
            state_home = tempfile.mkdtemp(prefix="state-", dir=artifacts)
        env = dict(display.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime, XDG_STATE_HOME=state_home)
        for variable in ("DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN", "QT_QPA_PLATFORMTHEME"):
            env.pop(variable, None)
        # A value of None takes the variable away.
        for variable, value in (extra_env or {}).items():
            if value is None:
                env.pop(variable, None)
            else:
                env[variable] = value
        self.log = open(os.path.join(artifacts, f"{label}.log"), "wb")
        def limit_file_size():
            # As `ulimit -S -f`: the soft limit only, which the user may raise again.
            _soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, hard))
        # Another user (root only): setpriv runs the program itself, under
        # the same process number.
        command = [program] if user is None else [
            "setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", program]
        self.process = subprocess.Popen(command, cwd=game_dir, env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        preexec_fn=limit_file_size if file_size_limit is not None else None)
        self.shots = 0
        self.window = None

    @property
    def pid(self):
        return self.process.pid

    def editor_window(self, timeout=30):
        self.window = self.display.wait_window(
            self.pid, lambda _n, w, h: (w, h) == EDITOR_SIZE, timeout, "editor window")
        return self.window

    def editor_visible(self):
        return any((w, h) == EDITOR_SIZE for _n, _x, _y, w, h in self.display.windows(self.pid).values())

    def dismiss_about(self):
        about = self.display.wait_window(
            self.pid, lambda _n, w, h: (w, h) == ABOUT_SIZE, 30, "About box")
        self.editor_window()
        self.screenshot("about")
        self.display.focus(about)
        self.display.key("Return")
        self.display.wait_gone(self.pid, about, what="About box")
        self.refocus()

    def answer(self, caption, key):
        """Answers the message box with this caption, then gives the focus
        back to the editor, as a window manager would."""
        box = self.display.wait_window(self.pid, lambda n, _w, _h: n == caption, 30, f'"{caption}" box')
        self.screenshot(caption.lower())
        self.display.focus(box)
        self.display.key(key)
        self.display.wait_gone(self.pid, box, what=f'"{caption}" box')
        if self.window and self.process.poll() is None and self.window in self.display.windows(self.pid):
            self.refocus()

    def refocus(self):
        self.display.focus(self.window)

    def click(self, control):
        self.display.click(self.window, *AT[control])

    def replace(self, control, text):
        """Clicks a field, selects its line and types over it."""
        self.click(control)
        self.display.key("End", "shift+Home")
        self.display.type(text)

    def screenshot(self, step):
        self.shots += 1
        path = os.path.join(self.artifacts, f"{self.label}-{self.shots:02d}-{step}.png")
        self.display.screenshot(path)
        return path

    def crop_window(self, path, name):
        """Cuts the editor window out of a screenshot (the README's picture)."""
        _name, wx, wy, w, h = self.display.windows(self.pid)[self.window]
        target = os.path.join(self.artifacts, name)
        subprocess.run(["convert", path, "-crop", f"{w}x{h}+{wx}+{wy}", "+repage", target], check=True)
        return target

    def field_colours(self, path, field):
        x, y, w, h = field
        _name, wx, wy, _w, _h = self.display.windows(self.pid)[self.window]
        return self.display.colours(path, wx + x, wy + y, w, h)

    def wait_exit(self, timeout=60):
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.screenshot("hanging")
            self.process.kill()
            raise AssertionError(f"{self.label}: the program did not end")
        return code

    def output(self):
        """What the program wrote to standard output and error so far."""
        self.log.flush()
        with open(self.log.name, "rb") as f:
            return f.read().decode(errors="replace")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def near(colours, target, tolerance=24):
    return sum(count for rgb, count in colours.items()
               if all(abs(a - b) <= tolerance for a, b in zip(rgb, target)))


def check_coloured_name(editor, timeout=15):
    """The name field shows its two colours and none of the base colour;
    screenshots are taken until it does, as a slow build repaints late."""
    deadline = time.monotonic() + timeout
    while True:
        shot = editor.screenshot("coloured-name")
        colours = editor.field_colours(shot, NAME_FIELD)
        missing = [word for colour, word in ((RED, "red"), (YELLOW, "yellow")) if near(colours, colour) < 5]
        if near(colours, BASE_GREEN) > 0:
            missing.append("no base green")
        if not missing:
            editor.crop_window(shot, "editor-window.png")
            return
        if time.monotonic() > deadline:
            top = sorted(colours.items(), key=lambda c: -c[1])[:8]
            raise AssertionError(f"the coloured name lacks {missing}; colours: {top}")
        time.sleep(0.5)


def expect_file(path, expected, what):
    with open(path, "rb") as f:
        got = MonsterImage(f.read()) if os.path.getsize(path) == len(expected.data) else None
    if got is None:
        raise AssertionError(f"{what}: vmobs.dat has {os.path.getsize(path)} bytes")
    differences = expected.differences(got)
    if differences:
        raise AssertionError(f"{what}: vmobs.dat differs:\n  " + "\n  ".join(differences[:20]))


def expect_exit(editor, code=0):
    got = editor.wait_exit()
    if got != code:
        raise AssertionError(f"{editor.label}: exit code {got}, expected {code}")


# --- the sessions --------------------------------------------------------

def full_session(ctx):
    """Dismiss the About box, type a coloured name, change numbers, move on by
    Next and by typing a number, restore one monster, Quit & Save."""
    sample = sample_image()
    ctx.write_game_file(sample)
    expected = sample.copy()
    editor = ctx.start("full")
    editor.dismiss_about()

    editor.replace("Name", "`@Fire `$Drake")
    ctx.display.key("Return")                     # stores the name, on to Hit_Points
    expected.set_text(1, "Name", "`@Fire `$Drake")
    check_coloured_name(editor)

    ctx.display.key("End", "shift+Home")
    ctx.display.type("777")
    expected.set_number(1, "HitPoints", 777)
    ctx.display.key("Return")                     # Exp_Points
    ctx.display.key("End", "shift+Home")
    ctx.display.type("9999999999")                # held at the limit
    expected.set_number(1, "ExpPoints", MAX_STAT)
    ctx.display.key("Return", "Return")           # Weapon left as it was, on to Strength
    ctx.display.key("End", "shift+Home")
    ctx.display.type("42")
    expected.set_number(1, "Strength", 42)
    ctx.display.key("Return", "Return", "Return")  # Gold (entered and left), Death, Name
    expected.set_number(1, "Gold", MAX_STAT)      # the file held 2147483647

    editor.click("Next")                          # record 2
    editor.replace("Gold", "31337")
    expected.set_number(2, "Gold", 31337)
    editor.replace("RecNo", "57")                 # leaving Gold stores it into record 2
    ctx.display.key("Return")                     # 57 becomes current, on to Name
    ctx.display.key("End", "shift+Home")
    ctx.display.type("Troll `9King")
    ctx.display.key("Return")
    expected.set_text(57, "Name", "Troll `9King")

    editor.click("Previous")                      # record 56
    editor.click("DefaultMonster")
    editor.answer("Confirm", "Return")
    expected.restore(56, ctx.stock[56])
    editor.screenshot("restored")

    editor.click("QuitandSave")
    expect_exit(editor)
    expect_file(ctx.game_file, expected, "after Quit & Save")


def no_file_session(ctx):
    """No vmobs.dat: the warning comes before any window (a second start
    meanwhile ends without showing it), the stock set is shown, and Quit &
    Save writes it with zero slack."""
    editor = ctx.start("nofile")
    warning = ctx.display.wait_window(editor.pid, lambda n, _w, _h: n == "Warning", 30, "warning")
    if editor.editor_visible():
        raise AssertionError("the editor window showed before the warning")
    if os.path.exists(ctx.game_file):
        raise AssertionError("vmobs.dat was written at start-up")
    x, y, w, h = ctx.display.geometry(warning)
    if (x, y) != centred((0, 0, *ctx.display.size), (w, h)):
        raise AssertionError(f"the warning is at {(x, y)}, not in the middle of the screen")
    # A second start now ends at once and does not show the window early;
    # it brings the warning forward with the focus.
    ctx.display.focus(ctx.display.root())
    second = ctx.start("second", runtime=editor.runtime)
    expect_exit(second)
    time.sleep(0.5)
    if editor.editor_visible():
        raise AssertionError("a second start showed the editor window before the warning was answered")
    if ctx.display.focused() != warning:
        raise AssertionError("a second start left the focus away from the warning")
    editor.answer("Warning", "Return")
    ctx.display.wait_gone(editor.pid, warning)
    editor.dismiss_about()
    editor.screenshot("stock-record-1")
    editor.click("QuitandSave")
    expect_exit(editor)
    expect_file(ctx.game_file, stock_image(ctx.stock), "stock set after Quit & Save")


def quit_without_saving_session(ctx):
    """The About box again from its hot area, an edit, all monsters
    restored, Quit answered No by Esc (the window stays), Enter on the proxy
    asks again, Yes: the file is as it was."""
    sample = sample_image(seed=11)
    ctx.write_game_file(sample)
    editor = ctx.start("quit")
    editor.dismiss_about()
    editor.click("About")                         # the hot area over the signatures
    editor.dismiss_about()
    editor.replace("Name", "Forgotten")
    ctx.display.key("Return")
    editor.click("AllDefault")
    editor.answer("Confirm", "Return")
    editor.click("Quit")
    editor.answer("Confirm", "Escape")
    time.sleep(0.5)
    if editor.process.poll() is not None or not editor.editor_visible():
        raise AssertionError("No did not keep the window open")
    ctx.display.key("Return")                     # the focus rests on the Quit proxy
    editor.answer("Confirm", "Return")
    expect_exit(editor)
    expect_file(ctx.game_file, sample, "after Quit without saving")


def second_copy_session(ctx):
    """A second start brings the first window forward and ends without a
    window of its own and without touching the file."""
    sample = sample_image(seed=13)
    ctx.write_game_file(sample)
    before = os.stat(ctx.game_file).st_mtime_ns
    first = ctx.start("first")
    first.dismiss_about()
    ctx.display.focus(ctx.display.root())
    if ctx.display.focused() == first.window:
        raise AssertionError("could not take the focus away from the editor")

    second = ctx.start("second", runtime=first.runtime, extra_env={"DESKTOP_STARTUP_ID": "e2e_TIME0"})
    appeared = set()
    deadline = time.monotonic() + 30
    while second.process.poll() is None and time.monotonic() < deadline:
        appeared.update(ctx.display.windows(second.pid))
        time.sleep(0.05)
    expect_exit(second)
    if appeared:
        raise AssertionError(f"the second copy showed windows: {appeared}")
    if "monedit: already running; brought the running window forward\n" not in second.output():
        raise AssertionError(f"the second copy did not say that it handed over: {second.output()!r}")
    deadline = time.monotonic() + 10
    while ctx.display.focused() != first.window and time.monotonic() < deadline:
        time.sleep(0.1)
    if ctx.display.focused() != first.window:
        raise AssertionError("the running copy did not come forward")
    first.screenshot("brought-forward")
    if os.stat(ctx.game_file).st_mtime_ns != before:
        raise AssertionError("the second copy touched vmobs.dat")

    first.click("QuitandSave")
    expect_exit(first)
    expect_file(ctx.game_file, sample, "saved without edits")


def size_limit_session(ctx):
    """A file-size limit of 16 KB, below the monster file's 31,309 bytes: Quit
    & Save shows the write error and the window stays with the edit; once the
    limit is raised, a second Quit & Save writes it."""
    sample = sample_image(seed=17)
    ctx.write_game_file(sample)
    expected = sample.copy()
    editor = ctx.start("sizelimit", file_size_limit=16 * 1024)
    editor.dismiss_about()
    editor.replace("Name", "Kept `@Despite")
    ctx.display.key("Return")
    expected.set_text(1, "Name", "Kept `@Despite")
    # The recovery copy is a file of the same size: it cannot be written
    # either, which the editor says once.
    editor.answer("Warning", "Return")

    editor.click("QuitandSave")
    box = ctx.display.wait_window(editor.pid, lambda n, _w, _h: n == "monedit", 30, "error box")
    editor.screenshot("size-limit-error")
    ctx.display.focus(box)
    ctx.display.key("Return")
    ctx.display.wait_gone(editor.pid, box, what="error box")
    editor.refocus()
    time.sleep(0.5)
    if editor.process.poll() is not None:
        raise AssertionError(f"the program ended (status {editor.process.returncode}) at the size limit")
    if not editor.editor_visible():
        raise AssertionError("the window closed after the failed save")
    expect_file(ctx.game_file, sample, "after the failed save")
    leftovers = sorted(set(os.listdir(ctx.game_dir)) - {"vmobs.dat"})
    if leftovers:
        raise AssertionError(f"the failed save left {leftovers}")

    _soft, hard = resource.prlimit(editor.pid, resource.RLIMIT_FSIZE)
    resource.prlimit(editor.pid, resource.RLIMIT_FSIZE, (hard, hard))
    editor.click("QuitandSave")
    expect_exit(editor)
    expect_file(ctx.game_file, expected, "after Quit & Save with the limit raised")


def import_while_open_session(ctx):
    """vmobs import while the editor is open on the same directory, then Quit
    & Save: it asks first (the file changed since it was read); No keeps the
    window and leaves the import in the file, Enter on the proxy asks again,
    and Yes saves the monsters of the window."""
    sample = sample_image(seed=19)
    ctx.write_game_file(sample)
    editor = ctx.start("import")
    editor.dismiss_about()
    editor.replace("Name", "Kept `@Editor")
    ctx.display.key("Return")

    result = subprocess.run([ctx.args.vmobs, "import", "-"], input=b"number,gold\n2,4242\n", cwd=ctx.game_dir,
                            capture_output=True)
    if result.returncode != 0 or result.stderr:
        raise AssertionError(f"vmobs import: status {result.returncode}, {result.stderr!r}")
    imported = sample.copy()
    imported.set_number(2, "Gold", 4242)
    expect_file(ctx.game_file, imported, "after the import")

    editor.click("QuitandSave")
    editor.answer("Confirm", "Escape")
    time.sleep(0.5)
    if editor.process.poll() is not None or not editor.editor_visible():
        raise AssertionError("No did not keep the window open")
    expect_file(ctx.game_file, imported, "after No")
    ctx.display.key("Return")                     # the focus rests on the Quit & Save proxy
    editor.answer("Confirm", "Return")
    expect_exit(editor)
    expected = sample.copy()
    expected.set_text(1, "Name", "Kept `@Editor")
    expect_file(ctx.game_file, expected, "after Yes")


def centred(outer, size):
    """Where a window of this size sits in the middle of outer (x, y, w, h):
    half the room left over on each side, by integer division."""
    x, y, w, h = outer
    return (x + (w - size[0]) // 2, y + (h - size[1]) // 2)


def desktop_entry_value(key):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "editor", "dist",
                        "net.varnholt.MonsterEditor.desktop")
    with open(path) as f:
        for line in f:
            if line.startswith(key + "="):
                return line.split("=", 1)[1].strip()
    return None


class StartupListener:
    """e2e_startup_listener on the display: the start-up notification
    messages sent to the root window, one line each."""

    def __init__(self, program, display):
        self.process = subprocess.Popen([program], env=display.env, stdout=subprocess.PIPE, text=True)
        if self.line(10) != "ready":
            raise AssertionError("the start-up listener did not start")

    def line(self, timeout):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        return self.process.stdout.readline().rstrip("\n") if ready else None

    def close(self):
        self.process.kill()
        self.process.wait()


def stacking_session(ctx):
    """Window identity, places and stacking: WM_CLASS matches the desktop
    entry; the windows sit exactly in the middle of the screen, and so does a
    question after the window was moved; the About box and the question are transient
    for the window. A second start while a box is open, after the window had
    been put above the box and the focus elsewhere, brings the box in front
    of the window with the focus; started by a launcher, the second copy
    ends the launcher's start-up sequence and hands its id to the window."""
    d = ctx.display
    sample = sample_image(seed=17)
    ctx.write_game_file(sample)
    editor = ctx.start("stacking")
    about = d.wait_window(editor.pid, lambda _n, w, h: (w, h) == ABOUT_SIZE, 30, "About box")
    main = editor.editor_window()
    screen = (0, 0, *d.size)

    wm_class = d.prop(main, "WM_CLASS")
    startup_class = desktop_entry_value("StartupWMClass")
    if wm_class is None or wm_class.split(",")[-1].strip().strip('"') != startup_class:
        raise AssertionError(f"WM_CLASS {wm_class} does not match StartupWMClass={startup_class}")
    for wid, size, what in ((main, EDITOR_SIZE, "editor window"), (about, ABOUT_SIZE, "About box")):
        if d.geometry(wid)[:2] != centred(screen, size):
            raise AssertionError(f"the {what} is at {d.geometry(wid)}, not centred at {centred(screen, size)}")
    if d.transient_for(about) != main:
        raise AssertionError(f"the About box is transient for {d.transient_for(about)}, not the window")

    def put_window_above(box):
        d.xdo("windowraise", str(main))
        d.focus(d.root())
        order = d.stacking()
        if order.index(main) > order.index(box) or d.focused() == box:
            raise AssertionError("could not put the window above its box")

    def second_start(label, startup_id=None):
        env = {"DESKTOP_STARTUP_ID": startup_id} if startup_id else None
        expect_exit(ctx.start(label, runtime=editor.runtime, extra_env=env))

    def expect_in_front(box, what):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            order = d.stacking()
            if order.index(box) < order.index(main) and d.focused() == box:
                return
            time.sleep(0.1)
        raise AssertionError(f"the {what} is not in front with the focus: stacking {[hex(w) for w in d.stacking()]}, "
                             f"focus {hex(d.focused())}")

    listener = StartupListener(ctx.args.listener, d)
    try:
        put_window_above(about)
        second_start("second-about", "e2e-stacking_TIME4242")
        expect_in_front(about, "About box")
        editor.screenshot("about-brought-forward")
        message = listener.line(10)
        if message is None or message.split(" ", 1)[-1] != "remove: ID=e2e-stacking_TIME4242":
            raise AssertionError(f"the launcher got {message!r}, not the end of its start-up sequence")
    finally:
        listener.close()
    if d.prop(about, "_NET_STARTUP_ID") != '"e2e-stacking_TIME4242"':
        raise AssertionError(f"the box came forward with start-up id {d.prop(about, '_NET_STARTUP_ID')}")
    d.key("Return")
    d.wait_gone(editor.pid, about, what="About box")
    editor.refocus()

    # Moved away from the middle, the window still gets its question in the
    # middle of the screen.
    d.xdo("windowmove", "--sync", str(main), "40", "30")
    editor.click("Quit")
    box = d.wait_window(editor.pid, lambda n, _w, _h: n == "Confirm", 30, '"Confirm" box')
    x, y, w, h = d.geometry(box)
    if (x, y) != centred(screen, (w, h)):
        raise AssertionError(f"the question is at {(x, y)}, not centred on the screen at {centred(screen, (w, h))}")
    if d.transient_for(box) != main:
        raise AssertionError("the question is not transient for the window")
    put_window_above(box)
    second_start("second-question")
    expect_in_front(box, "question")
    editor.screenshot("question-brought-forward")
    d.key("Escape")                               # No: the window stays
    d.wait_gone(editor.pid, box, what='"Confirm" box')
    editor.refocus()
    editor.click("QuitandSave")
    expect_exit(editor)
    expect_file(ctx.game_file, sample, "saved without edits")


class WindowManager:
    """openbox on the display, with its settings and caches in a scratch
    home; ready once it has taken the screen."""

    def __init__(self, display, artifacts):
        home = tempfile.mkdtemp(prefix="wm-home-", dir=artifacts)
        env = dict(display.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"))
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while "window id #" not in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=display.env,
                                                  capture_output=True, text=True).stdout:
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise AssertionError("openbox did not start")
            time.sleep(0.1)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)


class WaylandSocket:
    """A socket where a Wayland compositor would listen, which answers
    nothing: a program that takes it for its display never shows a window."""

    def __init__(self, runtime, name="wayland-e2e"):
        self.name = name
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.bind(os.path.join(runtime, name))
        self.socket.listen(4)

    def close(self):
        self.socket.close()


def framed_session(ctx):
    """A desktop that offers a Wayland display beside its X display, under a
    window manager (openbox): the editor opens on the X display; the whole
    window, with the frame the window manager reports, sits in the middle of
    the screen by integer division, and so does the About box; a double click
    on Next moves one record, as one click does."""
    d = ctx.display
    wm = WindowManager(d, ctx.artifacts)
    runtime = tempfile.mkdtemp(prefix="runtime-", dir=ctx.artifacts)
    os.chmod(runtime, stat.S_IRWXU)
    wayland = WaylandSocket(runtime)
    try:
        sample = sample_image(seed=19)
        ctx.write_game_file(sample)
        expected = sample.copy()
        editor = ctx.start("framed", runtime=runtime,
                           extra_env={"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": wayland.name,
                                      "XDG_SESSION_TYPE": "wayland"})
        about = d.wait_window(editor.pid, lambda _n, w, h: (w, h) == ABOUT_SIZE, 30, "About box")
        main = editor.editor_window()
        deadline = time.monotonic() + 10
        while (extents := d.prop(main, "_NET_FRAME_EXTENTS")) is None and time.monotonic() < deadline:
            time.sleep(0.1)
        if extents is None:
            raise AssertionError("openbox put no frame around the window")
        left, right, top, bottom = (int(v) for v in extents.split(","))
        x, y, w, h = d.geometry(main)
        frame = (x - left, y - top)
        frame_size = (w + left + right, h + top + bottom)
        screen = (0, 0, *d.size)
        if frame != centred(screen, frame_size):
            raise AssertionError(f"the framed window ({frame_size[0]} x {frame_size[1]}, frame {extents}) is at "
                                 f"{frame}, not centred at {centred(screen, frame_size)}")
        if d.geometry(about)[:2] != centred(screen, ABOUT_SIZE):
            raise AssertionError(f"the About box is at {d.geometry(about)[:2]}, not at {centred(screen, ABOUT_SIZE)}")
        editor.screenshot("framed")
        d.focus(about)
        d.key("Return")
        d.wait_gone(editor.pid, about, what="About box")
        editor.refocus()

        d.xdo("mousemove", "--window", str(main), "--sync", *map(str, AT["Next"]),
              "click", "--repeat", "2", "--delay", "80", "1")
        time.sleep(0.3)
        editor.replace("Name", "Double Click")
        d.key("Return")
        expected.set_text(2, "Name", "Double Click")
        editor.click("QuitandSave")
        expect_exit(editor)
        expect_file(ctx.game_file, expected, "after a double click on Next")
    finally:
        wayland.close()
        wm.close()


def no_display_session(ctx):
    """Without a display that opens, one line on standard error names what is
    missing and the program ends with status 1, before the toolkit starts."""
    runtime = tempfile.mkdtemp(prefix="runtime-", dir=ctx.artifacts)
    os.chmod(runtime, stat.S_IRWXU)
    unused = ":" + str(int(ctx.display.name[1:]) + 1000)
    cases = (
        ({"DISPLAY": None, "WAYLAND_DISPLAY": None},
         "monedit: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n"),
        ({"DISPLAY": unused, "WAYLAND_DISPLAY": None},
         f"monedit: no display to open the window on (DISPLAY={unused} could not be opened)\n"),
        ({"DISPLAY": None, "WAYLAND_DISPLAY": "wayland-none"},
         "monedit: no display to open the window on (WAYLAND_DISPLAY=wayland-none could not be opened)\n"),
    )
    for number, (variables, message) in enumerate(cases):
        editor = ctx.start(f"nodisplay-{number}", runtime=runtime, extra_env={"QT_QPA_PLATFORM": None, **variables})
        expect_exit(editor, 1)
        if editor.output() != message:
            raise AssertionError(f"with {variables} the program said {editor.output()!r}, not {message!r}")


def accessibility_session(ctx):
    """The tree that a screen reader reads over AT-SPI, and what its requests
    do. The window is a frame named without the marquee, the About box a
    modal dialog; each command is one push button with a press action, in its
    picture's place inside the window; no object is nameless and of no size
    (the highlight lines are left out); the About hot area can be pressed; the
    fields are single-line texts, the numbers with their values; an error box
    is a modal alert. Pressing Next moves to record 2. An invalid number set
    through EditableText returns at once and then shows the conversion error;
    the field focused through the bridge runs its enter step, so that what is
    typed there and left by Tab is saved, as is a text set through
    EditableText."""
    import pyatspi

    sample = sample_image(seed=19)
    sample.set_text(2, "Name", "Old Troll")
    sample.set_number(2, "HitPoints", 500)
    ctx.write_game_file(sample)
    expected = sample.copy()
    editor = ctx.start("accessibility", extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    ctx.display.wait_window(editor.pid, lambda _n, w, h: (w, h) == ABOUT_SIZE, 30, "About box")

    def application():
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == editor.pid:
                    return app
            time.sleep(0.2)
        raise AssertionError("the editor did not appear on the accessibility bus")

    def descendants(node):
        for child in node:
            if child is not None:
                yield child
                yield from descendants(child)

    def has_state(node, state):
        return node.getState().contains(state)

    def extents(node):
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def inside(inner, outer):
        x, y, w, h = inner
        ox, oy, ow, oh = outer
        return w > 0 and h > 0 and ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh

    def press_index(node):
        try:
            action = node.queryAction()
        except NotImplementedError:
            return None
        names = [action.getName(i) for i in range(action.nActions)]
        return names.index("Press") if "Press" in names else None

    def buttons(window):
        """name -> the one push button of that name below window, each with a
        press action and inside the window."""
        found = {}
        for child in descendants(window):
            if child.getRole() != pyatspi.ROLE_PUSH_BUTTON:
                continue
            if press_index(child) is None:
                raise AssertionError(f"the push button {child.name!r} has no press action")
            if child.name in found:
                raise AssertionError(f"the push button {child.name!r} is in the tree twice")
            if not inside(extents(child), extents(window)):
                raise AssertionError(f"the push button {child.name!r} lies at {extents(child)}, "
                                     f"outside the window at {extents(window)}")
            found[child.name] = child
        return found

    def expect_no_empty_objects(window):
        empty = [(child.getRoleName(), extents(child)) for child in descendants(window)
                 if not child.name and extents(child)[2] * extents(child)[3] == 0]
        if empty:
            raise AssertionError(f"nameless objects of no size: {empty}")

    def wait_for(condition, what, timeout=10):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError(what)
            time.sleep(0.1)

    app = application()
    windows = {child.getRole(): child for child in app if child is not None}
    frame, dialog = windows.get(pyatspi.ROLE_FRAME), windows.get(pyatspi.ROLE_DIALOG)
    if frame is None or frame.name != "Varnholt Monster Editor":
        raise AssertionError(f"the window is not a frame named \"Varnholt Monster Editor\": "
                             f"{[(r.value_nick, c.name) for r, c in windows.items()]}")
    if dialog is None or not has_state(dialog, pyatspi.STATE_MODAL):
        raise AssertionError("the About box is not a modal dialog")
    if set(buttons(dialog)) != {"OK"}:
        raise AssertionError(f"the About box's push buttons: {sorted(buttons(dialog))}")
    expect_no_empty_objects(dialog)
    editor.dismiss_about()

    found = buttons(frame)
    commands = {"Quit & Save", "Quit without saving", "Previous", "Next",
                "Restore Default (this monster)", "Restore Default (all monsters)", "About"}
    if set(found) != commands:
        raise AssertionError(f"push buttons {sorted(found)}, expected {sorted(commands)}")
    for name in commands - {"About"}:
        if not has_state(found[name], pyatspi.STATE_FOCUSABLE):
            raise AssertionError(f"the push button {name!r} cannot take the focus")
    expect_no_empty_objects(frame)

    texts = {child.name: child for child in descendants(frame) if child.getRole() == pyatspi.ROLE_TEXT}
    numbers = {"Monster Number", "Hit Points", "Experience", "Strength", "Gold"}
    expected_fields = numbers | {"Name", "Weapon", "Death String"}
    if set(texts) != expected_fields:
        raise AssertionError(f"text fields {sorted(texts)}, expected {sorted(expected_fields)}")

    def content(name):
        text = texts[name].queryText()
        return text.getText(0, text.characterCount)

    for name, field in texts.items():
        # (Qt's bridge has no single-line state to give: one line is the
        # absence of the multi-line one.)
        if has_state(field, pyatspi.STATE_MULTI_LINE):
            raise AssertionError(f"the field {name!r} reports more than one line")
        # A reader speaks the line at the caret, run of attributes by run: the
        # runs must cover every character (else "500" is read as "50").
        text = field.queryText()
        line = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
        _attributes, start, end = text.getAttributeRun(0, False)
        if line != content(name) or (start, end) != (0, text.characterCount):
            raise AssertionError(f"the field {name!r} reads {line!r} in a run of {start}..{end}, "
                                 f"holding {content(name)!r}")
        if name in numbers and field.queryValue().currentValue != float(content(name)):
            raise AssertionError(f"the field {name!r} shows {content(name)!r} and has the value "
                                 f"{field.queryValue().currentValue}")

    if content("Monster Number") != "1":
        raise AssertionError(f"the record number reads {content('Monster Number')!r} at start")
    found["Next"].queryAction().doAction(press_index(found["Next"]))
    wait_for(lambda: content("Monster Number") == "2", "pressing Next did not move to record 2")
    if content("Hit Points") != "500":
        raise AssertionError(f"record 2 shows {content('Hit Points')!r} hit points")
    editor.screenshot("after-press-next")

    # Hit Points given "12abc" by the bridge: the call comes back at once, and
    # the conversion error follows in a modal alert; Esc brings back the
    # stored number.
    started = time.monotonic()
    texts["Hit Points"].queryEditableText().setTextContents("12abc")
    took = time.monotonic() - started
    # A call held by the box would come back only with the bus's own time-out
    # (25 s), since nothing here closes the box before it returns.
    if took > 10:
        raise AssertionError(f"setting the text took {took:.1f} s")
    error = ctx.display.wait_window(editor.pid, lambda n, _w, _h: n == "monedit", 30, "error box")
    alerts = [child for child in app if child is not None and child.getRole() == pyatspi.ROLE_ALERT]
    if len(alerts) != 1 or not has_state(alerts[0], pyatspi.STATE_MODAL):
        raise AssertionError(f"the error box is not one modal alert: {[(a.name, a.getRoleName()) for a in alerts]}")
    if "'12abc' is not a valid floating point value" not in alerts[0].description:
        raise AssertionError(f"the error box says {alerts[0].description!r}")
    editor.screenshot("number-error")
    ctx.display.focus(error)
    ctx.display.key("Return")
    ctx.display.wait_gone(editor.pid, error, what="error box")
    editor.refocus()
    wait_for(lambda: has_state(texts["Hit Points"], pyatspi.STATE_FOCUSED), "Hit Points did not take the focus")
    if content("Hit Points") != "12abc":
        raise AssertionError(f"Hit Points holds {content('Hit Points')!r}")
    ctx.display.key("Escape")
    wait_for(lambda: content("Hit Points") == "500", "Esc did not bring back the stored hit points")

    # Name focused through the bridge shows its raw text with the caret at
    # the start; what is typed there is stored when Tab leaves it.
    texts["Name"].queryComponent().grabFocus()
    wait_for(lambda: has_state(texts["Name"], pyatspi.STATE_FOCUSED), "Name did not take the focus")
    ctx.display.type("Grim ")
    ctx.display.key("Tab")
    wait_for(lambda: has_state(texts["Hit Points"], pyatspi.STATE_FOCUSED), "Tab left no field focused")
    expected.set_text(2, "Name", "Grim Old Troll")
    if content("Name") != "Grim Old Troll":
        raise AssertionError(f"Name shows {content('Name')!r}")

    # A text set through EditableText goes where typing goes, and is saved.
    texts["Weapon"].queryEditableText().setTextContents("Iron Claw")
    wait_for(lambda: has_state(texts["Weapon"], pyatspi.STATE_FOCUSED) and content("Weapon") == "Iron Claw",
             f"Weapon was not edited: {content('Weapon')!r}")
    expected.set_text(2, "Weapon", "Iron Claw")

    # The About hot area's press opens the About box, as its click does.
    found["About"].queryAction().doAction(press_index(found["About"]))
    editor.dismiss_about()

    editor.click("QuitandSave")
    expect_exit(editor)
    expect_file(ctx.game_file, expected, "after the edits through the bridge")


def recovery_copies(ctx):
    """The recovery copies in the session's state directory: {name: the
    roster's bytes}. A copy is the roster as vmobs.dat holds it, followed by
    what its session had read; each editor has one of its own, beside the
    lock it holds while it runs."""
    directory = os.path.join(ctx.state_home, "monedit")
    if not os.path.isdir(directory):
        return {}
    found = {}
    for name in os.listdir(directory):
        if name.endswith(".dat"):
            with open(os.path.join(directory, name), "rb") as f:
                found[name] = f.read()[:len(MonsterImage().data)]
    return found


def wait_for_copies(ctx, expected, what, timeout=10):
    """Waits until the copies hold the rosters of expected (MonsterImages),
    in any order."""
    want = sorted(image.data for image in expected)
    deadline = time.monotonic() + timeout
    while sorted(recovery_copies(ctx).values()) != want:
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: recovery copies {sorted(recovery_copies(ctx))}, "
                                 f"not {len(want)} holding the edits")
        time.sleep(0.05)


def expect_no_question(editor, what):
    if any(n == "Confirm" for n, *_ in editor.display.windows(editor.pid).values()):
        raise AssertionError(f"{what}: a question was asked")


# How the first session ends, and the answer to the question at the next
# start. A signal ends it as soon as the edits show on the screen; SIGKILL
# and the display going away leave no time to write anything, so they come
# a second after the last stored edit, the time the copy is promised in.
ENDINGS = [
    ("SIGTERM", "Yes"),
    ("SIGHUP", "No"),
    ("SIGINT", "No"),
    ("SIGQUIT", "Yes"),
    ("SIGKILL", "Yes"),
    ("display", "No"),
]


def recovery_session(ctx):
    """Edits stored into the roster, then the session ends without Quit &
    Save in each of the ways of ENDINGS; the next start in the directory
    asks before the window shows (its beep: tst_monrecovery): Yes shows the
    edits and Quit & Save writes them byte for byte, No discards the copy and
    the file stays as it was. A start after that asks nothing."""
    sample = sample_image(seed=23)
    # SIGQUIT's default action dumps core: not into the game directory.
    resource.setrlimit(resource.RLIMIT_CORE, (0, resource.getrlimit(resource.RLIMIT_CORE)[1]))
    for ending, answer in ENDINGS:
        ctx.write_game_file(sample)
        expected = sample.copy()
        label = ending.lower()
        with XDisplay() as dying:
            editor = ctx.start(f"{label}-edit", display=dying)
            editor.dismiss_about()
            editor.replace("Hit_Points", "4321")
            dying.key("Return")
            expected.set_number(1, "HitPoints", 4321)
            editor.replace("Name", "`@Unsaved `$Drake")
            dying.key("Return")                   # stored, and shown in colour
            expected.set_text(1, "Name", "`@Unsaved `$Drake")
            check_coloured_name(editor)
            if ending == "display":
                time.sleep(1.0)
                dying.server.kill()
                code = editor.wait_exit()
                said = editor.output().splitlines()
                if len(said) != 1 or "the connection to the X display was lost" not in said[0] \
                        or "the unsaved monsters are in the recovery copy" not in said[0]:
                    raise AssertionError(f"the lost display was told as {said}")
            else:
                number = getattr(signal, ending)
                if number == signal.SIGKILL:
                    time.sleep(1.0)
                os.kill(editor.pid, number)
                code = editor.wait_exit()
                if code != -number:
                    raise AssertionError(f"{ending}: the program ended with status {code}, not by the signal")
        copies = recovery_copies(ctx)
        if list(copies.values()) != [expected.data]:
            raise AssertionError(f"{ending} (status {code}): recovery copies {sorted(copies)}, "
                                 f"not one holding the edits")
        directory = os.path.join(ctx.state_home, "monedit")
        modes = (stat.S_IMODE(os.stat(directory).st_mode),
                 stat.S_IMODE(os.stat(os.path.join(directory, next(iter(copies)))).st_mode))
        if modes != (0o700, 0o600):
            raise AssertionError(f"{ending}: the copies' directory and file have modes {[oct(m) for m in modes]}")
        expect_file(ctx.game_file, sample, f"{ending}: the game file")

        editor = ctx.start(f"{label}-restart")
        box = ctx.display.wait_window(editor.pid, lambda n, _w, _h: n == "Confirm", 30, "recovery question")
        if editor.editor_visible():
            raise AssertionError(f"{ending}: the window showed before the recovery question")
        editor.answer("Confirm", "Return" if answer == "Yes" else "Escape")
        ctx.display.wait_gone(editor.pid, box)
        editor.dismiss_about()
        if answer == "Yes":
            check_coloured_name(editor)
            if list(recovery_copies(ctx).values()) != list(copies.values()):
                raise AssertionError(f"{ending}: Yes did not keep the copy until the edits are saved")
            editor.click("QuitandSave")
            expect_exit(editor)
            expect_file(ctx.game_file, expected, f"{ending}: Quit & Save of the restored edits")
        else:
            if recovery_copies(ctx):
                raise AssertionError(f"{ending}: No left the copy")
            editor.click("Quit")
            editor.answer("Confirm", "Return")
            expect_exit(editor)
            expect_file(ctx.game_file, sample, f"{ending}: the game file after No")
        if recovery_copies(ctx):
            raise AssertionError(f"{ending}: a copy is left after the session")

    editor = ctx.start("asks-nothing")
    editor.dismiss_about()
    if any(n == "Confirm" for n, *_ in ctx.display.windows(editor.pid).values()):
        raise AssertionError("a start without a copy asked")
    editor.click("QuitandSave")
    expect_exit(editor)


def restore_then_import_session(ctx):
    """The editor is killed with an edit stored; vmobs import then changes
    record 9's gold; the next start restores the edit (Yes), and its Quit &
    Save asks first, as for any change that another program made since the
    file was read: No keeps the window and the import, Yes saves the
    window's monsters."""
    sample = sample_image(seed=29)
    ctx.write_game_file(sample)
    edited = sample.copy()
    edited.set_number(1, "HitPoints", 4321)
    editor = ctx.start("killed")
    editor.dismiss_about()
    editor.replace("Hit_Points", "4321")
    ctx.display.key("Return")
    wait_for_copies(ctx, [edited], "after the edit")
    os.kill(editor.pid, signal.SIGKILL)
    editor.wait_exit()

    result = subprocess.run([ctx.args.vmobs, "import", "-"], input=b"number,gold\n9,99999\n", cwd=ctx.game_dir,
                            capture_output=True)
    if result.returncode != 0 or result.stderr:
        raise AssertionError(f"vmobs import: status {result.returncode}, {result.stderr!r}")
    imported = sample.copy()
    imported.set_number(9, "Gold", 99999)
    expect_file(ctx.game_file, imported, "after the import")

    editor = ctx.start("restored")
    editor.answer("Confirm", "Return")            # restore: Yes
    editor.dismiss_about()
    editor.click("QuitandSave")
    editor.answer("Confirm", "Escape")            # vmobs.dat changed since it was read: No
    time.sleep(0.5)
    if editor.process.poll() is not None or not editor.editor_visible():
        raise AssertionError("No did not keep the window open")
    expect_file(ctx.game_file, imported, "after No")
    ctx.display.key("Return")                     # the focus rests on the Quit & Save proxy
    editor.answer("Confirm", "Return")
    expect_exit(editor)
    expect_file(ctx.game_file, edited, "after Yes")
    if recovery_copies(ctx):
        raise AssertionError("a copy is left after Quit & Save")


def two_editors_session(ctx):
    """Two editors on one game directory (their runtime directories differ,
    so neither finds the other): each keeps a copy of its own, a third start
    is offered neither while they run, the first one's Quit & Save and kill
    leave the second one's copy alone, and each copy is offered once its
    editor is killed; the second restore asks at Quit & Save, since the first
    one's restore saved over the file that its session had read."""
    sample = sample_image(seed=31)
    ctx.write_game_file(sample)
    first_edit, second_edit = sample.copy(), sample.copy()
    first_edit.set_number(1, "HitPoints", 1111)
    second_edit.set_number(1, "Gold", 2222)
    first = ctx.start("first")
    first.dismiss_about()
    first.replace("Hit_Points", "1111")
    ctx.display.key("Return")
    wait_for_copies(ctx, [first_edit], "the first editor's edit")
    second = ctx.start("second")
    second.dismiss_about()
    expect_no_question(second, "the second editor's start")
    second.replace("Gold", "2222")
    ctx.display.key("Return")
    wait_for_copies(ctx, [first_edit, second_edit], "both editors' edits")

    third = ctx.start("third")
    third.dismiss_about()
    expect_no_question(third, "a start while both run")
    third.click("Quit")
    third.answer("Confirm", "Return")
    expect_exit(third)
    wait_for_copies(ctx, [first_edit, second_edit], "after the third editor's Quit")

    os.kill(first.pid, signal.SIGKILL)
    first.wait_exit()
    restorer = ctx.start("restores-first")
    restorer.answer("Confirm", "Return")
    restorer.dismiss_about()
    restorer.click("QuitandSave")                 # the file is as the first editor read it: no question
    expect_exit(restorer)
    expect_file(ctx.game_file, first_edit, "the first editor's edit restored and saved")
    wait_for_copies(ctx, [second_edit], "after the restore of the first editor's copy")
    if second.process.poll() is not None:
        raise AssertionError("the second editor ended")

    os.kill(second.pid, signal.SIGKILL)
    second.wait_exit()
    restorer = ctx.start("restores-second")
    restorer.answer("Confirm", "Return")
    restorer.dismiss_about()
    restorer.click("QuitandSave")
    restorer.answer("Confirm", "Return")          # vmobs.dat changed since the second editor read it
    expect_exit(restorer)
    expect_file(ctx.game_file, second_edit, "the second editor's edit restored and saved")
    if recovery_copies(ctx):
        raise AssertionError("a copy is left after both restores")


def lock_wait_session(ctx):
    """A field left just before a kill, and two SIGTERMs while Quit & Save
    waits for the writer lock that another program holds: the copy holds the
    field each time, and the next start restores it."""
    sample = sample_image(seed=37)
    ctx.write_game_file(sample)
    expected = sample.copy()
    expected.set_number(1, "Gold", 5555)
    # The copies on a memory file system where there is one: what is timed
    # is the editor's delay before it writes, not how long a disk takes to
    # flush.
    if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
        ctx.state_home = tempfile.mkdtemp(prefix="monedit-state-", dir="/dev/shm")
        ctx.cleanups.append(lambda folder=ctx.state_home: shutil.rmtree(folder, ignore_errors=True))
    editor = ctx.start("killed-soon")
    editor.dismiss_about()
    editor.replace("Gold", "5555")
    ctx.display.key("Tab")
    time.sleep(0.15)
    os.kill(editor.pid, signal.SIGKILL)
    editor.wait_exit()
    wait_for_copies(ctx, [expected], "killed 0.15 s after the field was left", timeout=0)

    holder = subprocess.Popen([ctx.args.lockholder, ctx.game_file], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        if holder.stdout.readline() != b"held\n":
            raise AssertionError("the writer lock could not be taken")
        editor = ctx.start("signalled")
        editor.answer("Confirm", "Return")        # the copy above: restored
        editor.dismiss_about()
        editor.replace("Strength", "777")
        editor.click("QuitandSave")               # leaves the field, then waits for the lock
        expected.set_number(1, "Strength", 777)
        time.sleep(1.0)
        os.kill(editor.pid, signal.SIGTERM)
        time.sleep(0.2)
        os.kill(editor.pid, signal.SIGTERM)
        started = time.monotonic()
        code = editor.wait_exit()
        if code != -signal.SIGTERM:
            raise AssertionError(f"two SIGTERMs: status {code}")
        if time.monotonic() - started > 3:
            raise AssertionError("the second SIGTERM did not end the wait")
    finally:
        holder.stdin.close()
        holder.wait()
    wait_for_copies(ctx, [expected], "two SIGTERMs during the lock wait", timeout=0)
    expect_file(ctx.game_file, sample, "after the signals")

    editor = ctx.start("restored")
    editor.answer("Confirm", "Return")
    editor.dismiss_about()
    editor.click("QuitandSave")
    expect_exit(editor)
    expect_file(ctx.game_file, expected, "the restored edits saved")


NOBODY = 65534


def foreign_state_session(ctx):
    """The editor run as an unprivileged user (setpriv) whose folder of
    recovery copies is another user's (root's, readable by all) or a link
    to a folder with a copy planted in it: a warning box before the window
    and no question; an edit and Quit & Save save, and the planted copies
    stay as they were, with nothing added beside them."""
    if os.geteuid() != 0:
        raise AssertionError("this session gives files to another user: run it as root")
    sample = sample_image(seed=41)
    os.chmod(ctx.artifacts, 0o755)
    os.chown(ctx.game_dir, NOBODY, NOBODY)
    home = tempfile.mkdtemp(prefix="home-", dir=ctx.artifacts)
    os.chown(home, NOBODY, NOBODY)
    planted = sample.copy()
    planted.set_text(1, "Name", "`@Planted")
    for kind in ("foreign", "link"):
        ctx.write_game_file(sample)
        os.chown(ctx.game_file, NOBODY, NOBODY)
        state = tempfile.mkdtemp(prefix=f"state-{kind}-", dir=ctx.artifacts)
        os.chmod(state, 0o755)
        holder = os.path.join(state, "planted" if kind == "link" else "monedit")
        os.mkdir(holder, 0o755)
        game = os.path.realpath(ctx.game_dir)
        # The name that an earlier version gave its copy of the game
        # directory (its last part is plain letters, digits and "_").
        copy_name = f"{os.path.basename(game)}-{fnv1a(game.encode()):016x}.dat"
        with open(os.path.join(holder, copy_name), "wb") as f:
            f.write(planted.data)
        if kind == "link":
            for path in (state, holder, os.path.join(holder, copy_name)):
                os.chown(path, NOBODY, NOBODY)
            os.chmod(state, 0o700)
            os.chmod(holder, 0o700)
            os.symlink(holder, os.path.join(state, "monedit"))
            os.lchown(os.path.join(state, "monedit"), NOBODY, NOBODY)
        before = sorted(os.listdir(holder))

        editor = ctx.start(f"{kind}-state", state_home=state, user=NOBODY,
                           extra_env={"HOME": home, "XDG_CONFIG_HOME": None, "XDG_CACHE_HOME": None})
        box = ctx.display.wait_window(editor.pid, lambda n, _w, _h: n == "Warning", 30, f"{kind}: the warning")
        if editor.editor_visible():
            raise AssertionError(f"{kind}: the window showed before the warning")
        editor.answer("Warning", "Return")
        ctx.display.wait_gone(editor.pid, box)
        editor.dismiss_about()
        expect_no_question(editor, f"{kind}: the start")
        editor.replace("Gold", "3333")
        ctx.display.key("Return")
        time.sleep(0.5)
        if any(n == "Warning" for n, *_ in ctx.display.windows(editor.pid).values()):
            raise AssertionError(f"{kind}: a second warning after the edit")
        editor.click("QuitandSave")
        expect_exit(editor)
        expected = sample.copy()
        expected.set_number(1, "Gold", 3333)
        expect_file(ctx.game_file, expected, f"{kind}: Quit & Save")
        if sorted(os.listdir(holder)) != before:
            raise AssertionError(f"{kind}: the folder holds {sorted(os.listdir(holder))}, not {before}")
        with open(os.path.join(holder, copy_name), "rb") as f:
            if f.read() != planted.data:
                raise AssertionError(f"{kind}: the planted copy changed")


def fnv1a(data):
    value = 0xcbf29ce484222325
    for byte in data:
        value = ((value ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return value


class SessionManager:
    """xsm, the X session manager, on the display, with a scratch home and
    ICE authority file; its first client (.xsmstartup) writes down the
    manager's address, which the editor is started with. Its sockets go to
    /tmp/.ICE-unix, which the xsm case makes private (see main)."""

    def __init__(self, display, artifacts, label):
        self.display = display
        self.home = tempfile.mkdtemp(prefix=f"xsm-{label}-", dir=artifacts)
        address_file = os.path.join(self.home, "address")
        script = os.path.join(self.home, "note-address")
        with open(script, "w") as f:
            f.write(f'#!/bin/sh\necho "$SESSION_MANAGER" > {address_file}.new && mv {address_file}.new {address_file}\n')
        os.chmod(script, 0o755)
        with open(os.path.join(self.home, ".xsmstartup"), "w") as f:
            f.write(script + "\n")
        self.env = {"HOME": self.home, "ICEAUTHORITY": os.path.join(self.home, ".ICEauthority")}
        self.log = open(os.path.join(artifacts, f"xsm-{label}.log"), "wb")
        self.process = subprocess.Popen(["xsm"], env=dict(display.env, **self.env), cwd=self.home,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while not os.path.exists(address_file):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise AssertionError("xsm did not start its session")
            time.sleep(0.1)
        with open(address_file) as f:
            self.env["SESSION_MANAGER"] = f.read().strip()

    def window(self, pattern, what):
        """xsm's window of that name (its windows carry no process id)."""
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            found = self.display.xdo("search", "--onlyvisible", "--name", pattern, check=False).split()
            if found:
                return int(found[0])
            time.sleep(0.1)
        raise AssertionError(f"no {what} appeared")

    def shutdown(self, interact_none=False):
        """Shutdown from xsm's own window: the dialog, a session name, Save
        Type Both (its default), Interact Style Any (its default) or None."""
        d = self.display
        main = self.window("^xsm", "xsm window")
        # The Shutdown button is a menu: pressed, moved onto "with Checkpoint", released.
        d.xdo("mousemove", "--window", str(main), "--sync", "143", "49", "mousedown", "1")
        time.sleep(0.3)
        d.xdo("mousemove", "--window", str(main), "--sync", "143", "70")
        time.sleep(0.3)
        d.xdo("mouseup", "1")
        dialog = self.window("^Shutdown$", "Shutdown dialog of xsm")
        d.focus(dialog)
        d.click(dialog, 175, 18)
        d.type("e2e")
        if interact_none:
            d.click(dialog, 150, 92)
        d.click(dialog, 49, 137)

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"xsm did not end within {timeout} s: the logout hangs")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def xsm_session(ctx):
    """The editor in an X session under xsm, with an edit stored. A shutdown
    that lets it ask (Both, Any) asks the quit question; No keeps the window
    and cancels the logout. A shutdown with no interaction, xsm's fast one
    (SIGTERM: no interaction, Local) and xsm killed ask nothing: the edit is
    in the recovery copy, the editor ends within seconds, xsm ends with its
    shutdown; a killed manager is told in one line."""
    d = ctx.display
    sample = sample_image(seed=29)
    expected = sample.copy()
    expected.set_text(1, "Name", "Logged Out")

    def session(label):
        ctx.write_game_file(sample)
        shutil.rmtree(os.path.join(ctx.state_home, "monedit"), ignore_errors=True)
        manager = SessionManager(d, ctx.artifacts, label)
        try:
            editor = ctx.start(label, extra_env=manager.env)
            editor.dismiss_about()
            editor.replace("Name", "Logged Out")
            d.key("Return")
        except BaseException:
            manager.close()
            raise
        return manager, editor

    def no_question(editor, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if any(n == "Confirm" for n, *_ in d.windows(editor.pid).values()):
                editor.screenshot("asked")
                raise AssertionError(f"{editor.label}: the quit question opened")
            if editor.process.poll() is not None:
                return
            time.sleep(0.1)

    def expect_copy(what):
        copies = recovery_copies(ctx)
        if list(copies.values()) != [expected.data]:
            raise AssertionError(f"{what}: recovery copies {sorted(copies)}, not one holding the edit")
        expect_file(ctx.game_file, sample, f"{what}: the game file")

    manager, editor = session("any")
    try:
        manager.shutdown()
        editor.answer("Confirm", "Escape")
        time.sleep(1)
        # xsm lists the editor among those that did not save, and waits for OK
        # (its box at the place of its dialog) before it takes up the session again.
        d.xdo("mousemove", "--sync", "45", "203", "click", "1")
        time.sleep(1)
        if editor.process.poll() is not None or not editor.editor_visible():
            raise AssertionError("No to the logout's question did not keep the window")
        if manager.process.poll() is not None:
            raise AssertionError(f"No did not cancel the logout: xsm ended with status {manager.process.poll()}")
        manager.shutdown(interact_none=True)
        no_question(editor, 10)
        expect_exit(editor)
        manager.wait_exit(10)
        expect_copy("shutdown without interaction")
    finally:
        manager.close()

    manager, editor = session("fast")
    try:
        manager.process.send_signal(signal.SIGTERM)
        no_question(editor, 10)
        expect_exit(editor)
        manager.wait_exit(10)
        expect_copy("fast shutdown")
    finally:
        manager.close()

    manager, editor = session("killed")
    try:
        manager.process.kill()
        manager.process.wait()
        no_question(editor, 10)
        expect_exit(editor, 1)
        expect_copy("manager killed")
        lines = editor.output().splitlines()
        said = [line for line in lines if "session manager" in line]
        if len(said) != 1 or "recovery copy" not in said[0] or any("ICE" in line for line in lines):
            raise AssertionError(f"the killed manager was told as {lines}")
    finally:
        manager.close()


class Weston:
    """Weston nested on the X display (its X11 back end, which takes the
    display's keys and pointer), one output the size of the screen, its
    socket in a private runtime directory; no configuration is read."""

    SOCKET = "wayland-e2e"

    def __init__(self, display, artifacts):
        self.display = display
        self.runtime = tempfile.mkdtemp(prefix="runtime-weston-", dir=artifacts)
        os.chmod(self.runtime, stat.S_IRWXU)
        width, height = display.size
        self.log = open(os.path.join(artifacts, "weston.log"), "wb")
        env = dict(display.env, XDG_RUNTIME_DIR=self.runtime)
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", f"--socket={self.SOCKET}", f"--width={width}",
             f"--height={height}", "--no-config", "--idle-time=0"],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while True:
            found = display.xdo("search", "--onlyvisible", "--class", "Weston", check=False).split()
            if found and os.path.exists(os.path.join(self.runtime, self.SOCKET)):
                break
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise AssertionError("Weston did not start")
            time.sleep(0.2)
        self.window = int(found[0])
        display.focus(self.window)
        time.sleep(1)  # the shell's panel and background
        # The pointer was parked where the window opened: Weston sees it
        # only once it moves inside (away from the panel's launcher).
        for x, y in ((width // 2, height // 2), (width - 10, height - 10)):
            display.xdo("mousemove", str(x), str(y))
            time.sleep(0.3)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.log.close()


# The title bar and frame that the toolkit draws itself on Weston: its
# colour, and the frame's widths.
DECORATION = (239, 239, 239)
FRAME_LEFT, FRAME_TOP, FRAME_BOTTOM = 3, 30, 3


def ppm_pixels(path):
    """A screenshot's pixels: (width, height, bytes in rows of RGB)."""
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    return int(fields[1]), int(fields[2]), data[at + 1:]


def longest_run(row, colour):
    """The longest run of a colour in a row of RGB bytes: (length, start)."""
    best, x, width = (0, 0), 0, len(row) // 3
    while x < width:
        if row[x * 3:x * 3 + 3] == colour:
            start = x
            while x < width and row[x * 3:x * 3 + 3] == colour:
                x += 1
            best = max(best, (x - start, start))
        else:
            x += 1
    return best


def find_client(path, size=EDITOR_SIZE):
    """Where the client area of the window of this size lies in a
    screenshot, found by the toolkit-drawn frame's bottom border: its last
    row is exactly as wide as the client area (the rounded corners take the
    rest), the row above it 2 pixels narrower than the frame."""
    w, h, pixels = ppm_pixels(path)
    frame = bytes(DECORATION)
    for y in range(h - 1, FRAME_BOTTOM + size[1], -1):
        length, start = longest_run(pixels[y * w * 3:(y + 1) * w * 3], frame)
        if length == size[0] and longest_run(pixels[(y - 1) * w * 3:y * w * 3], frame)[0] == size[0] + 4:
            return (start, y - FRAME_BOTTOM - size[1] + 1)
    return None


def wayland_session(ctx):
    """The editor on native Wayland under Weston (the toolkit draws the title
    bars). Weston's maximise (Super+Shift+M), full screen (Super+Shift+F)
    and the title bar's maximise button each leave the window at 620 x 428
    with all seven fields drawn, and the connection stays; a question is
    transient for the window, survives Super+Shift+M too, and the title keeps
    scrolling under it; Weston ended with an edit stored: the program says
    once, in its own words, that the connection was lost and that the edit is
    in the recovery copy, which holds it."""
    d = ctx.display
    weston = Weston(d, ctx.artifacts)
    try:
        sample = sample_image(seed=31)
        ctx.write_game_file(sample)
        expected = sample.copy()
        editor = ctx.start("wayland", runtime=weston.runtime,
                           extra_env={"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": Weston.SOCKET,
                                      "DISPLAY": None, "WAYLAND_DEBUG": "1"})

        def trace():
            return editor.output()

        def wait_trace(text, after=0, timeout=30):
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                at = trace().find(text, after)
                if at >= 0:
                    return at
                if editor.process.poll() is not None:
                    raise AssertionError(f"the editor ended (status {editor.process.poll()}) before {text!r}")
                time.sleep(0.1)
            raise AssertionError(f"no {text!r} in the protocol trace")

        def client_area(step):
            shot = editor.screenshot(step)
            if editor.process.poll() is not None:
                raise AssertionError(f"{step}: the editor ended, status {editor.process.poll()}: "
                                     f"{[l for l in trace().splitlines() if 'error' in l][-3:]}")
            at = find_client(shot)
            if at is None:
                raise AssertionError(f"{step}: no window of {EDITOR_SIZE[0]} x {EDITOR_SIZE[1]} on the screen")
            return shot, at

        def click(x, y):
            # Weston's window lies at the origin of the screen; the pointer
            # is moved there directly (Weston's pointer does not report back
            # the move that --sync waits for).
            for step in (40, 0):
                d.xdo("mousemove", str(x - step), str(y + step))
                time.sleep(0.3)
            d.xdo("click", "1")
            time.sleep(0.3)

        def fields_drawn(shot, at, step):
            for number in range(7):
                x, y, w, h = NAME_FIELD[0], NAME_FIELD[1] + 24 * number, NAME_FIELD[2], NAME_FIELD[3]
                colours = d.colours(shot, at[0] + x, at[1] + y, w, h)
                if sum(count for rgb, count in colours.items() if max(rgb) > 60) < 10:
                    raise AssertionError(f"{step}: field {number + 1} shows no text")

        wait_trace("set_window_geometry(0, 0, 334, 197)")
        time.sleep(0.5)
        d.key("Return")                               # the About box
        time.sleep(1)
        shot, at = client_area("started")
        # Keys only where they do: the focus is on the monster number, the
        # name follows it and the six proxies in the tab order.
        d.key(*["Tab"] * 7)
        d.key("End", "shift+Home")
        d.type("Wayland Drake")
        d.key("Return")
        expected.set_text(1, "Name", "Wayland Drake")

        for step, keys in (("maximised", ("super+shift+m",)), ("full-screen", ("super+shift+f",))):
            d.key(*keys)
            time.sleep(2)
            shot, at = client_area(step)
            fields_drawn(shot, at, step)
        # The maximise button of the title bar: right of it the close button.
        click(at[0] + EDITOR_SIZE[0] + FRAME_LEFT - 8 - 18 - 5 - 9, at[1] - FRAME_TOP + 15)
        time.sleep(2)
        shot, at = client_area("maximise-button")
        fields_drawn(shot, at, "maximise-button")

        before = len(trace())
        d.key("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab")  # Quit's proxy
        d.key("Return")
        parent = wait_trace(".set_parent(xdg_toplevel@", before)
        time.sleep(1)
        d.key("super+shift+m")
        time.sleep(2)
        # The marquee under the question: the window (the first surface of
        # the trace) sends a frame for each new title, so that the title bar
        # the toolkit draws shows it. (On the screen the centred title is
        # blank for part of each round.)
        main_surface = re.search(r"get_xdg_surface\(new id xdg_surface@\d+, wl_surface@(\d+)\)", trace()).group(1)
        before = len(trace())
        time.sleep(1.5)
        editor.screenshot("question")
        frames = trace()[before:].count(f"wl_surface@{main_surface}.commit()")
        if editor.process.poll() is not None:
            raise AssertionError("the editor ended with the question open")
        if frames < 5:
            raise AssertionError(f"the title stood still under the question: {frames} frames in 1.5 s")
        d.key("Escape")                               # No: the window stays
        time.sleep(1)
        client_area("after-question")
        del parent

        time.sleep(1)  # the copy follows the stored edit within a second
        weston.process.kill()
        weston.process.wait()
        code = editor.wait_exit(30)
        lines = [l for l in trace().splitlines() if not l.startswith("[")]
        said = [l for l in lines if "connection" in l]
        if len(said) != 1 or "Wayland compositor was lost" not in said[0] or "recovery copy" not in said[0]:
            raise AssertionError(f"the lost compositor was told as {said} (status {code}); said: {lines[-5:]}")
        copies = recovery_copies(ctx)
        if list(copies.values()) != [expected.data]:
            raise AssertionError(f"recovery copies {sorted(copies)}, not one holding the edit")
    finally:
        weston.close()


CASES = {
    "full": full_session,
    "nofile": no_file_session,
    "quit": quit_without_saving_session,
    "recovery": recovery_session,
    "restoreimport": restore_then_import_session,
    "twoeditors": two_editors_session,
    "lockwait": lock_wait_session,
    "foreignstate": foreign_state_session,
    "secondcopy": second_copy_session,
    "sizelimit": size_limit_session,
    "import": import_while_open_session,
    "stacking": stacking_session,
    "framed": framed_session,
    "nodisplay": no_display_session,
    "accessibility": accessibility_session,
    "xsm": xsm_session,
    "wayland": wayland_session,
}


MAKEDEB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "makedeb.sh")


def run(*command, **kwargs):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)


def installed_monedit():
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "monedit"], capture_output=True, text=True).stdout
    return status.startswith("install ok installed")


@contextlib.contextmanager
def installed_package(build_dir, workdir, program):
    """Makes the package (refused when its Depends lack the shared libraries),
    installs it, yields the program to start, and leaves the machine as it
    found it, also when the session fails: a monedit package that was
    installed before is repacked first and installed again afterwards, one
    that was not is removed."""
    deb = subprocess.run([MAKEDEB, build_dir, workdir], check=True, stdout=subprocess.PIPE,
                         text=True).stdout.strip()

    if os.geteuid() == 0:
        sudo = []
    elif subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode == 0:
        sudo = ["sudo", "-n"]
    else:
        root = os.path.join(workdir, "root")
        run("dpkg", "-x", deb, root)
        yield root + program
        return
    # apt-get waits for the dpkg lock that unattended upgrades or another apt
    # may hold; --reinstall because the package here and the one installed
    # before may well have the same version.
    apt = [*sudo, "env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "-q"]
    reinstall = [*apt, "install", "--reinstall", "--allow-downgrades", "--no-install-recommends"]
    # One package session at a time on the machine, whichever build tree it
    # comes from: another would replace or remove the package under it.
    lock_dir = "/run/lock" if os.access("/run/lock", os.W_OK) else tempfile.gettempdir()
    with open(os.path.join(lock_dir, "monedit-package-test.lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        before = None
        if installed_monedit():
            saved = os.path.join(workdir, "installed-before")
            os.makedirs(saved)
            run(*sudo, "dpkg-repack", "monedit", cwd=saved)
            before = glob.glob(os.path.join(saved, "monedit_*.deb"))[0]
        try:
            run(*reinstall, deb)
            yield program
        finally:
            if before:
                run(*reinstall, before)
            else:
                run(*apt, "purge", "monedit")


class Context:
    def __init__(self, args, display):
        self.args, self.display = args, display
        self.artifacts = args.artifacts
        self.game_dir = tempfile.mkdtemp(prefix="game-", dir=self.artifacts)
        self.game_file = os.path.join(self.game_dir, "vmobs.dat")
        # Where the recovery copies go: the same for every start of a session.
        self.state_home = tempfile.mkdtemp(prefix="state-", dir=self.artifacts)
        self.stock = read_stock(args.stockdump)
        self.editors = []
        self.cleanups = []

    def write_game_file(self, image):
        with open(self.game_file, "wb") as f:
            f.write(image.data)

    def start(self, label, runtime=None, extra_env=None, file_size_limit=None, display=None, state_home=None,
              user=None):
        editor = Editor(display or self.display, self.args.monedit, self.game_dir, self.artifacts, label, runtime,
                        extra_env, file_size_limit, state_home or self.state_home, user)
        self.editors.append(editor)
        return editor

    def close(self):
        for editor in self.editors:
            editor.close()
        for cleanup in self.cleanups:
            cleanup()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--monedit", required=True)
    parser.add_argument("--stockdump", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--listener")
    parser.add_argument("--vmobs")
    parser.add_argument("--lockholder")
    parser.add_argument("--package-from")
    args = parser.parse_args()
    if args.case == "xsm" and os.environ.get("MONEDIT_E2E_PRIVATE_ICE") != "1":
        # The session manager's sockets go to /tmp/.ICE-unix: onto a tmpfs
        # of the session's own there, in a mount namespace of its own. The
        # directory is made for the mount when there is none, and goes again.
        ice = "/tmp/.ICE-unix"
        made = not os.path.isdir(ice)
        if made:
            os.mkdir(ice)
            os.chmod(ice, 0o1777)
        user = [] if os.getuid() == 0 else ["--map-root-user"]
        try:
            return subprocess.run(
                ["unshare", "--mount", "--propagation", "private", *user, "sh", "-c",
                 f'mount -t tmpfs -o mode=1777 tmpfs {ice} && exec "$@"', "sh", sys.executable, *sys.argv],
                env=dict(os.environ, MONEDIT_E2E_PRIVATE_ICE="1")).returncode
        finally:
            if made:
                with contextlib.suppress(OSError):
                    os.rmdir(ice)
    # Ended from outside (a timeout, a closed terminal): still clean up, above
    # all the installed package.
    for ending in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(ending, lambda number, _frame: sys.exit(128 + number))
    args.monedit, args.stockdump = os.path.abspath(args.monedit), os.path.abspath(args.stockdump)
    if args.vmobs:
        args.vmobs = os.path.abspath(args.vmobs)
    if args.lockholder:
        args.lockholder = os.path.abspath(args.lockholder)
    args.artifacts = os.path.join(os.path.abspath(args.artifacts), args.case)
    shutil.rmtree(args.artifacts, ignore_errors=True)
    os.makedirs(args.artifacts)

    with contextlib.ExitStack() as stack:
        if args.package_from:
            args.monedit = stack.enter_context(
                installed_package(args.package_from, tempfile.mkdtemp(dir=args.artifacts), args.monedit))
        return run_case(args, stack.enter_context(XDisplay()))


def run_case(args, display):
    ctx = Context(args, display)
    try:
        CASES[args.case](ctx)
    except AssertionError as failure:
        print(f"FAIL {args.case}: {failure}", file=sys.stderr)
        for editor in ctx.editors:
            if editor.process.poll() is None:
                editor.screenshot("failed")
        return 1
    finally:
        ctx.close()
    print(f"PASS {args.case}; screenshots in {args.artifacts}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
