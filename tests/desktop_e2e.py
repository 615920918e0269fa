#!/usr/bin/python3
"""The installed game, played in a real X window by real key presses.

    /usr/bin/python3 tests/desktop_e2e.py --build build [--shots DIR]
                                          [--deb PACKAGE] [--sdl12-compat]

Installs the build into a temporary prefix and plays it with a temporary
HOME, so nothing of the machine's own is touched: checks the installed
desktop entry, metainfo, man page and icons; starts the game the way the
application menu does (the Exec line of its desktop entry) under Xvfb; walks
a player's path through it; then gives the player some progress, installs
again and starts once more from the command line (--scale 2), to see that
the player's own save file is the one the game plays with; then starts it
on the whole screen (--fullscreen).

With --deb (as root, or through sudo) the Debian package is installed into
the machine, played from its desktop entry by a user made for the test, and
purged again, which must leave that player's save and replays alone.

Last, a handheld's screens, each its own Xvfb: on 640 x 480, --scale 2 is
the whole display and so is F11's whole screen; on 1280 x 720 the whole
screen shows the game three times over between black bands, and a held F11
toggles once. Every start says which SDL it runs on (--sdl12-compat: it
must be sdl12-compat on SDL 2).

A path is a list of steps, each one line: press a key, wait until the
screen shows something, check a screenshot, close the window, expect the
exit status.  Waits poll the window's picture, so no step sleeps for a
fixed time.  Every screenshot a step looks at is kept in --shots.

Needs Xvfb, xdotool and ImageMagick's import (scripts/install-deps.sh
--tests), python3-pil, and libX11 for the close request.
"""

import argparse
import ctypes
import io
import os
import pwd
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops

GAME_W, GAME_H = 320, 240
BOARD_X, BOARD_Y = 40, 40       # the top left of the 10 x 10 cells, 16 pixels each
PANEL_X = 240                   # the side panel's picture, the full height
LOGO_X = 103                    # where the splash draws the Logo
WAIT_SECONDS = 30               # the longest any screen may take to appear
SCREEN_SIZE = (1280, 1024)      # Xvfb's screen
# The screens of handhelds that run desktop Linux: VGA, and 720p.
HANDHELD_SIZES = [(640, 480), (1280, 720)]


class StepFailed(Exception):
    pass


# ---------------------------------------------------------------- the window

class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


class XDisplay:
    """Just enough of libX11 to ask a window to close, as a window manager
    does: a WM_DELETE_WINDOW client message (SDL 1.2 dies of a destroyed
    window, which is what xdotool's windowclose does)."""

    def __init__(self, name):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_long, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(name.encode())
        if not self.display:
            raise StepFailed("cannot open the X display %s" % name)

    def request_close(self, window):
        message = XClientMessage()
        message.type = 33  # ClientMessage
        message.window = window
        message.message_type = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        message.format = 32
        message.l[0] = self.x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        event = XEvent()
        event.xclient = message
        self.x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.x.XFlush(self.display)

    def close(self):
        self.x.XCloseDisplay(self.display)


def start_xvfb(size=SCREEN_SIZE):
    """A virtual screen of that size on the first free display number."""
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % size,
         "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        raise StepFailed("Xvfb did not start")
    return server, ":" + number


# ------------------------------------------------------------ what is shown

class Pictures:
    """The installed data files the screen is compared with."""

    def __init__(self, data):
        def load(name):
            return Image.open(os.path.join(data, name)).convert("RGB")
        self.logo = load("1.png")
        self.logos = {1: load("1.png"), 2: load("36.png")}
        self.panels = {1: load("5.png"), 2: load("43.png")}
        # the title's second picture, which stays on the title screen
        self.titles = {1: load("27.png"), 2: load("42.png")}


def close_enough(a, b):
    return all(abs(x - y) <= 6 for x, y in zip(a, b))


def matching_share(screen, picture, x0, y0):
    """Share of the picture's pixels shown unchanged at (x0, y0)."""
    w, h = picture.size
    same = sum(close_enough(screen.getpixel((x0 + x, y0 + y)), picture.getpixel((x, y)))
               for y in range(h) for x in range(w))
    return same / float(w * h)


def lit(rgb):
    return max(rgb) > 24


def board_cells(screen):
    """The pixels of each of the 100 cells, row by row."""
    return [[screen.getpixel((BOARD_X + 16 * cx + x, BOARD_Y + 16 * cy + y))
             for y in range(16) for x in range(16)]
            for cy in range(10) for cx in range(10)]


def cell_holds_quop(cell):
    # every quop of either set covers a good part of its cell, hole or not
    return sum(lit(p) for p in cell) >= 40


def cells_differ(a, b):
    return sum(not close_enough(p, q) for p, q in zip(a, b)) >= 20


# ------------------------------------------------------------------ a run

class Run:
    """One start of the game: its process, its window and what it showed."""

    def __init__(self, argv, env, display, x, shots, name, screen_size=SCREEN_SIZE):
        self.env = dict(env, DISPLAY=display)
        self.screen_size = screen_size
        self.x = x
        self.shots = shots
        self.name = name
        self.count = 0
        self.window = None
        self.screen = None      # the last screenshot, in game pixels
        self.size = None        # the window's size in desktop pixels
        self.kept = {}
        self.process = subprocess.Popen(argv, env=self.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)

    def tool(self, *argv):
        try:
            return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                                  timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise StepFailed("%s hung" % argv[0])

    def find_window(self):
        if self.window is None:
            found = self.tool("xdotool", "search", "--name", "^Quopz$").stdout.split()
            if found:
                self.window = int(found[0])
        return self.window

    def screenshot(self):
        """What the screen shows where the window is, reduced to the game's
        320 x 240 pixels. (The screen, not the window: on the whole screen
        SDL draws into a window of its own above the named one.)"""
        if self.find_window() is None:
            return None
        geometry = dict(line.split("=", 1) for line in self.tool(
            "xdotool", "getwindowgeometry", "--shell", str(self.window)).stdout.split())
        if "WIDTH" not in geometry:
            # Gone: sdl12-compat may make the window again for another video mode.
            self.window = None
            return None
        try:
            shot = subprocess.run(["import", "-window", "root", "png:-"],
                                  env=self.env, capture_output=True, timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise StepFailed("import hung")
        if shot.returncode != 0 or not shot.stdout:
            return None
        x, y = int(geometry["X"]), int(geometry["Y"])
        picture = Image.open(io.BytesIO(shot.stdout)).convert("RGB").crop(
            (x, y, x + int(geometry["WIDTH"]), y + int(geometry["HEIGHT"])))
        self.size = picture.size
        self.picture = picture
        self.count += 1
        picture.save(os.path.join(self.shots, "%s-%02d.png" % (self.name, self.count)))
        # The game's screen is scaled by a whole factor, centred when the window
        # is the whole screen.
        w, h = picture.size
        self.scale = min(w // GAME_W, h // GAME_H)
        if self.scale < 1:
            raise StepFailed("the window is only %dx%d" % picture.size)
        left, top = (w - GAME_W * self.scale) // 2, (h - GAME_H * self.scale) // 2
        shown = picture.crop((left, top, left + GAME_W * self.scale, top + GAME_H * self.scale))
        # nearest-neighbour takes each block's middle pixel: the game's own
        self.screen = shown.resize((GAME_W, GAME_H), Image.NEAREST)
        return self.screen

    def exited(self):
        return self.process.poll() is not None

    def finish(self):
        if not self.exited():
            self.process.kill()
        out, err = self.process.communicate()
        return out.decode(errors="replace"), err.decode(errors="replace")


# ------------------------------------------------------------------ steps
# Each step is a (description, action) pair; an action takes the Run and
# raises StepFailed when the game does not do what the step says.

def wait(description, shown):
    """Until the screen shows it (a predicate on the 320 x 240 picture)."""
    def action(run):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if run.exited():
                raise StepFailed("the game ended with status %d" % run.process.returncode)
            screen = run.screenshot()
            if screen is not None and shown(run, screen):
                return
            time.sleep(0.1)
        raise StepFailed("not shown within %d s" % WAIT_SECONDS)
    return ("wait for " + description, action)


def check(description, holds):
    """On the last screenshot."""
    def action(run):
        if not holds(run, run.screen):
            raise StepFailed("it does not")
    return ("check " + description, action)


def keep(label):
    """The last screenshot, to compare a later one with."""
    def action(run):
        run.kept[label] = run.screen
    return ("keep the screen as '%s'" % label, action)


def press(key):
    """A real key press (XTEST) into the window, as from the keyboard."""
    def action(run):
        window = str(run.find_window())
        run.tool("xdotool", "windowfocus", "--sync", window)
        run.tool("xdotool", "mousemove", "--window", window, "100", "100")
        result = run.tool("xdotool", "key", "--clearmodifiers", key)
        if result.returncode != 0:
            raise StepFailed(result.stderr.strip())
    return ("press " + key, action)


def hold(key, seconds):
    """A key held down that long, past the X server's key repeat (after 660 ms, 25 a
    second): the game must see one press, however the SDL it runs on reports a held key."""
    def action(run):
        window = str(run.find_window())
        run.tool("xdotool", "windowfocus", "--sync", window)
        run.tool("xdotool", "keydown", "--clearmodifiers", key)
        time.sleep(seconds)
        result = run.tool("xdotool", "keyup", key)
        if result.returncode != 0:
            raise StepFailed(result.stderr.strip())
    return ("hold %s for %.1f s" % (key, seconds), action)


def close_window():
    """What the window manager sends for the window's close button."""
    def action(run):
        run.x.request_close(run.find_window())
    return ("ask the window to close", action)


def exit_status(expected):
    def action(run):
        try:
            status = run.process.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise StepFailed("still running %d s later" % WAIT_SECONDS)
        if status != expected:
            raise StepFailed("it ended with status %d" % status)
    return ("the game ends with status %d" % expected, action)


# ------------------------------------------------------ what the screen shows

def splash(run, screen):
    """The Logo at the top, as the installed picture has it."""
    return matching_share(screen, run.pictures.logo, LOGO_X, 0) > 0.95


def window_scaled(factor=None):
    """The window is the game's screen at that factor (by default 2 or more)."""
    def holds(run, screen):
        if run.size != (GAME_W * run.scale, GAME_H * run.scale):
            return False
        return run.scale == factor if factor else run.scale >= 2
    return holds


def whole_screen(run, screen):
    return run.size == run.screen_size


def centred(factor):
    """The window is the whole screen and shows the game's screen at that whole factor in
    its middle: each game pixel a factor x factor block of one colour, black all around
    (the Logo found in place proves the blocks are where the game's pixels are)."""
    def holds(run, screen):
        if run.size != run.screen_size or run.scale != factor:
            return False
        w, h = run.size
        left, top = (w - GAME_W * factor) // 2, (h - GAME_H * factor) // 2
        box = (left, top, left + GAME_W * factor, top + GAME_H * factor)
        shown = run.picture.crop(box)
        blocks = shown.resize((GAME_W, GAME_H), Image.NEAREST).resize(shown.size, Image.NEAREST)
        if ImageChops.difference(shown, blocks).getbbox() is not None:
            return False
        around = run.picture.copy()
        around.paste((0, 0, 0), box)
        return around.getbbox() is None
    return holds


def panel_share(run, screen, number):
    return matching_share(screen, run.pictures.panels[number], PANEL_X, 0)


def game_begun(run, screen):
    """A game's first board, every cell holding a quop, beside a side panel of
    either set: the curtain has opened."""
    return (all(cell_holds_quop(c) for c in board_cells(screen))
            and max(panel_share(run, screen, n) for n in run.pictures.panels) > 0.6)


def panel_of_set(number):
    """The side panel is the picture set's, more than the other set's."""
    def holds(run, screen):
        shares = {n: panel_share(run, screen, n) for n in run.pictures.panels}
        other = max(v for n, v in shares.items() if n != number)
        return shares[number] > 0.6 and shares[number] > other + 0.2
    return holds


def title(number):
    """The title screen of the picture set: its second title picture, centred."""
    def holds(run, screen):
        picture = run.pictures.titles[number]
        w, h = picture.size
        # "QU" and "PZ" are written over its left and right edges
        return matching_share(screen, picture, (GAME_W - w) // 2, (GAME_H - h) // 2) > 0.8
    return holds


def highlighted(row):
    """The menu's selection (a dark blue band) is on entry `row`."""
    def holds(run, screen):
        top = 70 + 24 * row + 4
        blue = other = 0
        for y in range(top, top + 19):
            for x in range(142, 178):
                r, g, b = screen.getpixel((x, y))
                if r > 200 and g > 200 and b > 200:
                    continue  # the entry's text
                if r < 40 and g < 40 and 70 <= b <= 120:
                    blue += 1
                else:
                    other += 1
        return blue > 3 * other
    return holds


def text_span(screen, row):
    """How wide the white text of menu entry `row` is, in pixels."""
    top = 70 + 24 * row + 4
    xs = [x for y in range(top, top + 19) for x in range(20, 300)
          if min(screen.getpixel((x, y))) > 200]
    return max(xs) - min(xs) if xs else 0


def single_player_menu(run, screen):
    """The single-player menu, first entry selected: its last entry is "Tutorial", wider
    than the main menu's "Quit"."""
    return text_span(screen, 4) > 50 and highlighted(0)(run, screen)


def main_menu(number):
    """The MainMenu: the set's Logo above the entries, the first one selected."""
    def holds(run, screen):
        return (matching_share(screen, run.pictures.logos[number], LOGO_X, 0) > 0.9
                and highlighted(0)(run, screen))
    return holds


def pause_menu(run, screen):
    """The pause menu: "|| Paused ||" in white where the menus' Logo would be, and
    "Return to Game" selected."""
    white = sum(min(screen.getpixel((x, y))) > 200 for y in range(20, 50) for x in range(100, 220))
    return white > 100 and not main_menu(1)(run, screen) and not main_menu(2)(run, screen) \
        and highlighted(0)(run, screen)


def darkened(run, screen):
    """The results over the closed curtain: darker than any wipe."""
    return sum(max(screen.getpixel((x, y))) for x in range(0, GAME_W, 8)
               for y in range(0, GAME_H, 8)) / float((GAME_W // 8) * (GAME_H // 8)) < 60


def board_changed_since(label, cells=3):
    """At least `cells` cells differ from the kept screen's."""
    def holds(run, screen):
        before = board_cells(run.kept[label])
        now = board_cells(screen)
        return sum(cells_differ(a, b) for a, b in zip(before, now)) >= cells
    return holds


# ------------------------------------------------------------ the paths
# The curtain closes and opens between screens, so "wait for" a menu also waits
# for the wipe to pass; the selection band shows which entry a press reached.

# From the main menu: Single Player, down to FreePlay, and the game's first board.
INTO_FREE_PLAY = [
    press("Return"),                                    # Single Player
    wait("the single-player menu", single_player_menu),
    press("Down"), wait("Timer Mode selected", highlighted(1)),
    press("Down"), wait("No-Miss Mode selected", highlighted(2)),
    press("Down"), wait("FreePlay selected", highlighted(3)),
    press("Return"),
    wait("a game to begin", game_begun),
]

FIRST_START = [
    wait("the splash", splash),
    check("the window is at least twice the console's screen", window_scaled()),
    wait("the title", title(1)),
    press("b"),
    wait("the main menu", main_menu(1)),
] + INTO_FREE_PLAY + [
    check("the side panel is picture set 1, as the first save file says", panel_of_set(1)),
    keep("before the shot"),
    press("a"),
    wait("the shot to change the board", board_changed_since("before the shot")),
    press("Escape"),                                    # START: the pause menu
    wait("the pause menu", pause_menu),
    press("Up"), wait("Quit to Menu selected (up wraps)", highlighted(3)),
    press("Return"),
    wait("the main menu again", main_menu(1)),
    press("Escape"),                                    # START on the main menu: leave
    exit_status(0),
]

# After the player's save file has changed to picture set 2. Closing the window
# during a game ends the game, as the console's quit does; the results wait for
# a button, and a second close request leaves for good.
SECOND_START = [
    wait("the splash", splash),
    check("the window is --scale 2", window_scaled(2)),
    wait("the title of picture set 2", title(2)),
    press("b"),
    wait("the main menu with set 2's Logo", main_menu(2)),
] + INTO_FREE_PLAY + [
    check("the side panel is picture set 2, from the player's own save file", panel_of_set(2)),
    close_window(),
    wait("the results", darkened),
    close_window(),
    exit_status(0),
]

# Started on the whole screen (still with the player's set 2); closed from the main menu.
FULL_SCREEN = [
    wait("the splash", splash),
    check("the window is the whole screen", whole_screen),
    wait("the title", title(2)),
    press("b"),
    wait("the main menu", main_menu(2)),
    close_window(),
    exit_status(0),
]


# A handheld's VGA screen: --scale 2 is the whole of it, and so is F11's whole screen.
HANDHELD_VGA = [
    wait("the splash", splash),
    check("--scale 2 is a 640 x 480 window", window_scaled(2)),
    press("F11"),
    wait("the whole screen, twice the console's, centred", centred(2)),
    close_window(),                                     # the intro goes on to the title
    close_window(),                                     # a second request leaves
    exit_status(0),
]

# A 720p handheld: the whole screen is three times the console's between black bands; a
# held F11 goes to a window once (unasked, twice the console's) and F11 comes back.
HANDHELD_720P = [
    wait("the splash", splash),
    check("the whole screen, three times the console's, centred", centred(3)),
    hold("F11", 1.5),
    wait("a window twice the console's", window_scaled(2)),
    press("F11"),
    wait("the whole screen again, centred", centred(3)),
    close_window(),
    close_window(),
    exit_status(0),
]


# Set by --sdl12-compat: every start must run on sdl12-compat and SDL 2.
REQUIRE_COMPAT = False


def sdl_libraries(pid):
    """The SDL libraries the process has mapped, as the kernel says."""
    try:
        with open("/proc/%d/maps" % pid) as f:
            return sorted({line.split()[-1] for line in f if "/libSDL-1.2" in line or "/libSDL2" in line})
    except OSError:
        return []


def check_sdl(run, name):
    libraries = sdl_libraries(run.process.pid)
    if REQUIRE_COMPAT:
        # SDL 2 is mapped either way (SDL_mixer's FluidSynth links it): what counts is
        # that the one SDL 1.2 is sdl12-compat's.
        sdl12 = [l for l in libraries if "/libSDL-1.2" in l]
        must(sdl12 and all("/sdl12-compat/" in l for l in sdl12) and
             any("/libSDL2-2.0" in l for l in libraries),
             "%s does not run on sdl12-compat and SDL 2: %s" % (name, libraries))
    print("  %s runs on %s" % (name, ", ".join(libraries) or "no SDL?"))


def play(argv, path, env, display, x, shots, name, pictures, screen_size=SCREEN_SIZE):
    run = Run(argv, env, display, x, shots, name, screen_size)
    run.pictures = pictures
    try:
        for n, (description, action) in enumerate(path, 1):
            started = time.monotonic()
            try:
                action(run)
                if n == 1:
                    check_sdl(run, name)
            except StepFailed as failure:
                raise StepFailed("%s, step %d (%s): %s" % (name, n, description, failure))
            print("  %s %d/%d %s: ok (%.1f s)" % (name, n, len(path), description,
                                                  time.monotonic() - started))
    finally:
        out, err = run.finish()
        if err.strip():
            lines = [l for l in err.splitlines() if not l.startswith("ALSA lib")]
            if lines:
                print("  %s wrote on stderr:\n    %s" % (name, "\n    ".join(lines)))


# ------------------------------------------------------ the installed files

def must(condition, message):
    if not condition:
        raise StepFailed(message)


def command(*argv, env=None, status=0):
    result = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=300)
    must(result.returncode == status, "%s: status %d, not %d\n%s%s" % (
        " ".join(argv), result.returncode, status, result.stdout, result.stderr))
    return result.stdout


def only(folder, suffix):
    names = [n for n in os.listdir(folder) if n.endswith(suffix)]
    must(len(names) == 1, "%s: expected one %s file, found %s" % (folder, suffix, names))
    return os.path.join(folder, names[0])


def exec_line(desktop_file):
    """The desktop entry's Exec line as argv, its field codes dropped."""
    with open(desktop_file) as f:
        for line in f:
            if line.startswith("Exec="):
                return [a for a in shlex.split(line[5:].strip()) if not a.startswith("%")]
    raise StepFailed("%s has no Exec line" % desktop_file)


def check_installed(share, app_id=None):
    """The desktop entry, the metainfo, the man page and the icons under `share`: the only
    ones there, or those named `app_id` among others'."""
    def one(folder, suffix):
        if app_id is None:
            return only(os.path.join(share, folder), suffix)
        path = os.path.join(share, folder, app_id + suffix)
        must(os.path.exists(path), "no " + path)
        return path
    desktop = one("applications", ".desktop")
    command("desktop-file-validate", desktop)
    metainfo = one("metainfo", ".metainfo.xml")
    command("appstreamcli", "validate", "--no-net", metainfo)
    man = os.path.join(share, "man", "man6", "quopz.6")
    if not os.path.exists(man):
        man += ".gz"
    warnings = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", man],
                              capture_output=True, text=True,
                              env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
    must(warnings.returncode == 0 and not warnings.stderr.strip(),
         "the man page does not format cleanly:\n" + warnings.stderr)
    icon = None
    with open(desktop) as f:
        for line in f:
            if line.startswith("Icon="):
                icon = line[5:].strip()
    for size in (16, 22, 24, 32, 48, 64, 128, 256):
        path = os.path.join(share, "icons", "hicolor", "%dx%d" % (size, size), "apps", icon + ".png")
        must(os.path.exists(path), "no %dx%d icon named %s" % (size, size, icon))
        picture = Image.open(path)
        must(picture.size == (size, size) and picture.mode == "RGBA",
             "%s is %s %s, not %dx%d RGBA" % (path, picture.size, picture.mode, size, size))
        alpha = picture.getchannel("A")
        must(alpha.getpixel((0, 0)) == 0 and alpha.getpixel((size // 2, size // 2)) == 255,
             "%s: the corners should be clear and the middle opaque" % path)
    print("  the desktop entry, the metainfo, the man page and %s's icons: ok" % icon)
    return exec_line(desktop)


def check_published_metainfo(work):
    """Where the project is published, the metainfo names its homepage and screenshots;
    configured that way, it still validates."""
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.join(work, "published")
    command("cmake", "-S", source, "-B", build, "-DQUOPZ_TESTS=OFF",
            "-DQUOPZ_HOMEPAGE_URL=https://example.org/quopz",
            "-DQUOPZ_SCREENSHOTS_URL=https://example.org/quopz/docs")
    metainfo = only(os.path.join(build, "package"), ".metainfo.xml")
    must("https://example.org/quopz/docs/play.png" in read(metainfo), "no screenshot in " + metainfo)
    command("appstreamcli", "validate", "--no-net", metainfo)
    print("  the metainfo of a published build, with its homepage and screenshots: ok")


# ------------------------------------------------------------ the package
# Where Debian's games policy puts them; the player's folders are no part of the package.
PACKAGE_FILES = ["/usr/games/quopz", "/usr/share/games/quopz/data/1.ttf",
                 "/usr/share/games/quopz/data/2.png", "/usr/share/man/man6/quopz.6.gz",
                 "/usr/share/doc/quopz/copyright"]
APP_ID = "local.quopz.Quopz"


def as_root(*argv):
    return list(argv) if os.geteuid() == 0 else ["sudo"] + list(argv)


def package_installed():
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "quopz"],
                            capture_output=True, text=True).stdout
    return status == "install ok installed"


def play_package(deb, work, display, x, shots):
    """Installs the package into the machine, plays it from its desktop entry as a new
    user does (a user made for the test, with that user's own login PATH), then purges it:
    the package's files go, the player's save and replays stay."""
    apt = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if package_installed():
        print("  quopz was installed on this machine: the package replaces it, and is purged")
    command(*as_root("apt-get", "install", "-y", "-qq", "--no-install-recommends",
                     os.path.abspath(deb)), env=apt)
    user = "quopz-e2e-%d" % os.getpid()
    home = os.path.join(work, "player")
    os.chmod(work, 0o755)
    try:
        for path in PACKAGE_FILES:
            must(os.path.exists(path), "the package did not install " + path)
        must(not os.path.exists("/usr/bin/quopz"), "the game is in /usr/bin, not /usr/games")
        argv = check_installed("/usr/share", APP_ID)
        pictures = Pictures("/usr/share/games/quopz/data")
        command(*as_root("useradd", "--create-home", "--home-dir", home, "--shell", "/bin/sh",
                         "--user-group", user))
        path = command(*as_root("runuser", "-l", user, "-c", 'printf %s "$PATH"'))
        must("/usr/games" in path.split(":"), "a new user's PATH lacks /usr/games: " + path)
        entry = pwd.getpwnam(user)
        environment = ["HOME=" + home, "USER=" + user, "LOGNAME=" + user, "SHELL=/bin/sh",
                       "PATH=" + path, "DISPLAY=" + display]
        if os.environ.get("LD_LIBRARY_PATH"):
            environment.append("LD_LIBRARY_PATH=" + os.environ["LD_LIBRARY_PATH"])
        as_player = as_root("setpriv", "--reuid", str(entry.pw_uid), "--regid", str(entry.pw_gid),
                            "--init-groups", "env", "-i", *environment)
        print("  installed %s; %s plays it as the desktop entry says: %s" % (
            os.path.basename(deb), user, " ".join(argv)))
        play(as_player + argv, FIRST_START, os.environ, display, x, shots, "package", pictures)

        folder = os.path.join(home, ".local", "share", "quopz")
        kept = {}
        for name in ("data/2.png", "replays/last.qrp"):
            with open(os.path.join(folder, name), "rb") as f:
                kept[name] = f.read()
        must(os.stat(os.path.join(folder, "data", "2.png")).st_uid == entry.pw_uid,
             "the player's save file is not the player's own")
        command(*as_root("apt-get", "purge", "-y", "-qq", "quopz"), env=apt)
        must(not package_installed(), "quopz is still installed after apt-get purge")
        for path in PACKAGE_FILES + ["/usr/share/games/quopz",
                                     "/usr/share/applications/%s.desktop" % APP_ID]:
            must(not os.path.exists(path), "apt-get purge left " + path)
        for name, before in kept.items():
            path = os.path.join(folder, name)
            must(os.path.exists(path), "apt-get purge removed the player's " + path)
            with open(path, "rb") as f:
                must(f.read() == before, "apt-get purge changed the player's " + path)
        print("  apt-get purge removed the package and left the player's save and replays: ok")
    finally:
        if package_installed():
            subprocess.run(as_root("apt-get", "purge", "-y", "-qq", "quopz"), env=apt,
                           capture_output=True)
        subprocess.run(as_root("userdel", "--remove", user), capture_output=True)


def read(path):
    with open(path) as f:
        return f.read()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--shots", help="where screenshots go (default: BUILD/e2e-shots)")
    ap.add_argument("--deb", help="the Debian package to install, play and purge too (as root)")
    ap.add_argument("--sdl12-compat", action="store_true",
                    help="fail unless every start runs on sdl12-compat (scripts/compat.sh)")
    args = ap.parse_args()
    global REQUIRE_COMPAT
    REQUIRE_COMPAT = args.sdl12_compat
    shots = os.path.abspath(args.shots or os.path.join(args.build, "e2e-shots"))
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)

    work = tempfile.mkdtemp(prefix="quopz-e2e-")
    server = None
    try:
        prefix, home = os.path.join(work, "prefix"), os.path.join(work, "home")
        os.makedirs(home)
        install = ["cmake", "--install", args.build, "--prefix", prefix]
        command(*install)
        argv = check_installed(os.path.join(prefix, "share"))
        check_published_metainfo(work)

        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=home, PATH=os.path.join(prefix, "bin") + os.pathsep + env["PATH"])
        installed_save = os.path.join(prefix, "share", "quopz", "data", "2.png")
        players_save = os.path.join(home, ".local", "share", "quopz", "data", "2.png")
        must(players_save in command(argv[0], "--help", env=env),
             "--help does not name " + players_save)
        must(command(argv[0], "--version", env=env).startswith("Quopz "), "--version")
        must(not os.path.exists(os.path.join(home, ".local")), "--help made folders")
        print("  --help names the player's save file; --version: ok")

        server, display = start_xvfb()
        x = XDisplay(display)
        pictures = Pictures(os.path.dirname(installed_save))
        print("  %s, started as the desktop entry says: %s" % (display, " ".join(argv)))
        play(argv, FIRST_START, env, display, x, shots, "first-start", pictures)
        # The player's save began as the installed first save file; the game played since
        # (a shot, the pause) may have raised a record, but the settings are as they came.
        mine, first = read(players_save).splitlines(), read(installed_save).splitlines()
        must(len(mine) == 38 and mine[1:5] == first[1:5] and mine[13:] == first[13:],
             "the player's save file is not the installed first save file:\n" + read(players_save))
        # The game (a shot, then "Quit to Menu") was recorded, with the real timer thread
        # and real key presses, and plays again to its end.
        last_replay = os.path.join(home, ".local", "share", "quopz", "replays", "last.qrp")
        verdict = command(argv[0], "--verify", last_replay, env=env)
        must(verdict.startswith("verified: FreePlay, 1 shots, "), "--verify: " + verdict)
        print("  the game's replay verifies: " + verdict.strip())

        # The player's progress: picture set 2 and a high score. A reinstall keeps it.
        lines = read(installed_save).splitlines()
        lines[0], lines[2] = "4321", "2"
        with open(players_save, "w") as f:
            f.write("\n".join(lines) + "\n")
        mine = read(players_save)
        command(*install)
        play([argv[0], "--scale", "2"], SECOND_START, env, display, x, shots, "second-start",
             pictures)
        must(read(players_save) == mine, "the player's save file changed:\n" + read(players_save))
        # Ended by closing the window twice: the second close left during the results.
        verdict = command(argv[0], "--verify", last_replay, env=env)
        must(verdict.startswith("verified: FreePlay, 0 shots, "), "--verify: " + verdict)
        print("  the game left by closing the window verifies: " + verdict.strip())
        print("  the player's save file survived a reinstall and a restart: ok")
        play([argv[0], "--fullscreen"], FULL_SCREEN, env, display, x, shots, "full-screen",
             pictures)
        if args.deb:
            play_package(args.deb, work, display, x, shots)
        x.close()
        for size, start, path in [(HANDHELD_SIZES[0], ["--scale", "2"], HANDHELD_VGA),
                                  (HANDHELD_SIZES[1], ["--fullscreen"], HANDHELD_720P)]:
            small, small_display = start_xvfb(size)
            try:
                small_x = XDisplay(small_display)
                print("  %s, a %dx%d screen: %s" % (small_display, size[0], size[1],
                                                    " ".join([argv[0]] + start)))
                play([argv[0]] + start, path, env, small_display, small_x, shots,
                     "handheld-%dx%d" % size, pictures, size)
                small_x.close()
            finally:
                small.terminate()
                small.wait()
    except StepFailed as failure:
        print("FAILED: %s\n(screenshots in %s)" % (failure, shots))
        return 1
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("desktop end-to-end: ok (screenshots in %s)" % shots)
    return 0


if __name__ == "__main__":
    sys.exit(main())
