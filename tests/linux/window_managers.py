#!/usr/bin/python3
"""The window-manager facing scenarios of the real program, one table played on each real window manager
Debian 12 ships: openbox, KWin, Mutter and the tiling i3 each managing an X server of its own (Xvfb), and
KWin and Mutter as Wayland compositors with the program on their XWayland (tests/linux/desktops.py starts
each headless on a private bus and ends it by process id).

A person's actions reach the window manager as a person's would: F9 through XTest, a restore from the
taskbar as _NET_ACTIVE_WINDOW (xdotool), the close box as _NET_CLOSE_WINDOW (xclose), and on a tiling
window manager, which has neither taskbar nor close box nor minimised windows, its own commands (i3's
"kill"). What is checked is what the window manager says and shows: WM_STATE, the stacking order, the
active window, the list of the windows it manages, and on an Xvfb screen the pixels.

On the Wayland desktops the program keeps its X11 desktop services (no WAYLAND_DISPLAY in its
environment): the windows are XWayland's either way, and GNOME would ask about remote control before
every test. What the portal's clicks change for the window manager is tested in gnome_f9_taps.py.
Runs under the system's Python. Usage:
    window_managers.py --wm openbox|kwin-x11|mutter-x11|i3|kde|gnome --tavrel T --xrecorder R --xclose C [TEST...]
"""
import argparse
import os
import re
import shutil
import sys
import tempfile
import time

import desktops
import xsession
from xsession import TestFailure, check, geometry, wait_for, wm_state, x

ARGS = None
DESKTOP = None
FIGURES = []

# The Start button's centre in the main window's client area, in pixels (Frame2 at 120,120; the button at
# 3840,1440 inside it, 1335 x 375 twips).
START_BUTTON = ((120 + 3840 + 1335 // 2) // 15, (120 + 1440 + 375 // 2) // 15)
# Rounds of the race between the program's pause after F9 and a restore by the window manager.
ROUNDS = 4


# --- the window system as the window manager sees it -------------------------------------------------

def window_id(text):
    text = str(text).strip()
    return int(text, 0) if text else 0


def active_window():
    return window_id(x("xdotool", "getactivewindow"))


def has_focus(window):
    """Whether the window manager gives the window the keyboard: its _NET_ACTIVE_WINDOW, and its own view
    where it keeps one of its own."""
    own = DESKTOP.focused_window()
    return active_window() == window_id(window) and own in (None, window_id(window))


def click_on(window, point):
    """A person's left click at a point of a window's client area, with the desktop's own pointer."""
    shown = geometry(window)
    check(shown is not None, f"window {window} is gone")
    DESKTOP.click(shown["x"] + point[0], shown["y"] + point[1])


def in_view(window):
    return not iconic(window) and viewable(window)


def wait_for_run_shown(scene):
    """A run has started: the main window goes down where the window manager minimises windows, and stays
    in view, its Stop button within reach, where it does not."""
    if DESKTOP.minimises:
        wait_for(lambda: iconic(scene.main), 3, "the main window to be minimised")
    else:
        time.sleep(1.0)  # a late minimise would come within this time
        check(in_view(scene.main), f"{ARGS.wm} took the main window out of view: {wm_state(scene.main)}, "
                                   f"{geometry(scene.main)}")


def iconic(window):
    return wm_state(window)[0] == "Iconic"


def viewable(window):
    return (geometry(window) or {}).get("map") == "IsViewable"


def managed_windows():
    """The windows the window manager manages, as a taskbar reads them (_NET_CLIENT_LIST)."""
    listed = x("xprop", "-root", "_NET_CLIENT_LIST")
    return {int(w, 16) for w in re.findall(r"0x[0-9a-f]+", listed)}


def stacking():
    """The root window's children from the top of the stack down, as xwininfo lists them."""
    return [int(w, 16) for w in re.findall(r"^\s+(0x[0-9a-f]+) ", x("xwininfo", "-root", "-children"), re.M)]


def top_level(window):
    """The child of the root that holds the window: its frame when the window manager gave it one."""
    current = window_id(str(window))
    for _ in range(10):
        parent = re.search(r"Parent window id: (0x[0-9a-f]+) \(the root window\)|Parent window id: (0x[0-9a-f]+)",
                           x("xwininfo", "-id", str(current), "-tree"))
        if parent is None or parent.group(1):
            return current
        current = int(parent.group(2), 16)
    return current


def above(upper, lower):
    order = stacking()
    a, b = top_level(upper), top_level(lower)
    return a in order and b in order and order.index(a) < order.index(b)


def screen_pixel(px, py):
    """(r, g, b) of the screen at a point; only an Xvfb screen is the picture a person sees."""
    out = x("import", "-window", "root", "-crop", f"1x1+{px}+{py}", "txt:-", timeout=20)
    depth = re.search(r"enumeration: \d+,\d+,(\d+),", out)
    found = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1] if out else "")
    if not depth or not found:
        return None
    return tuple(round(int(v) * 255 / int(depth.group(1))) for v in found.groups())


def indicator_green(pixel):
    """The indicator's border, about (67, 255, 80)."""
    return pixel is not None and pixel[1] > 200 and pixel[0] < 130 and pixel[2] < 140


# --- the program and another program's window -----------------------------------------------------

def program_env():
    env = DESKTOP.program_env()
    env.pop("WAYLAND_DISPLAY", None)
    return env


class Scene:
    """The program, and another program's window (a recording window) away from the main window, with the
    pointer in it; both ended by their ids."""

    def __init__(self, workdir):
        self.recorder = xsession.Recorder(ARGS.xrecorder, workdir,
                                          f"400x300+{DESKTOP.width - 430}+{DESKTOP.height - 330}")
        try:
            self.tavrel = xsession.Tavrel(ARGS.tavrel, env=program_env(), output=os.path.join(workdir, "tavrel.out"),
                                          start_timeout=30)
            wait_for(lambda: has_focus(self.tavrel.main), 10, "the main window to take the focus")
            self.recorder.point_into()  # the run's clicks land there, never on the program's own window
        except BaseException:
            self.recorder.stop()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for process in (self.tavrel, self.recorder):
            try:
                process.stop()
            except Exception as error:  # the other must still be ended
                print(f"note: while ending a process: {error!r}")

    @property
    def main(self):
        return self.tavrel.main

    def running(self):
        """A run is going: the program shows its indicator."""
        return self.tavrel.indicator() is not None

    def tap_f9(self):
        """F9 held for less than one poll period: a tap between two polls is not seen."""
        x("xdotool", "keydown", "F9")
        time.sleep(0.06)
        x("xdotool", "keyup", "F9")

    def tap_f9_until(self, running, settle=1.5):
        if self.running() == running:
            return 0
        for taps in range(1, 11):
            self.tap_f9()
            try:
                wait_for(lambda: self.running() == running, settle, "the toggle")
                return taps
            except TestFailure:
                pass
        raise TestFailure(f"F9 did not {'start' if running else 'stop'} the click run, as its indicator shows "
                          f"(the main window: {wm_state(self.main)[0]})")

    def start_and_restore_at_once(self):
        """F9 starts a run and the window is restored from the taskbar straight away, as a person who
        changes their mind does: the restore reaches the window manager while the program pauses after
        the toggle."""
        for _ in range(10):
            self.tap_f9()
            DESKTOP.activate(self.main)
            try:
                wait_for(self.running, 0.7, "the run")
                break
            except TestFailure:
                pass
        else:
            raise TestFailure("F9 did not start the click run")
        wait_for(lambda: not iconic(self.main) and viewable(self.main), 5, "the main window restored")
        # A restore that reached the window manager before the program's minimise was undone by it: the
        # person clicks the taskbar once more.
        time.sleep(0.3)
        if iconic(self.main):
            DESKTOP.activate(self.main)
            wait_for(lambda: not iconic(self.main) and viewable(self.main), 5, "the main window restored again")

    def activate(self, window):
        DESKTOP.activate(window)
        wait_for(lambda: has_focus(window), 5, f"window {window} to become active")


# --- the scenarios ---------------------------------------------------------------------------------

def test_run_indicatorShowsOnTop_neverManagedNorFocused(workdir):
    """The indicator is nobody's ordinary window: shown above everything, in the corner, while the main
    window is minimised (or, where the window manager minimises nothing, stays in view); no focus, no
    taskbar entry, nothing a tiling window manager would tile."""
    corner_dir = os.path.join(workdir, "corner")
    os.makedirs(corner_dir)
    corner = xsession.Recorder(ARGS.xrecorder, corner_dir, "300x200+0+0")  # another program over the corner
    try:
        with Scene(workdir) as scene:
            corner.point_into()  # the user works there, and the run's clicks land there
            scene.activate(corner.window)  # raised by the window manager, as a click on it does
            scene.tap_f9_until(running=True)
            wait_for_run_shown(scene)
            indicator = scene.tavrel.indicator()
            x("xdotool", "windowraise", corner.window)  # the other program raised over the indicator's place
            time.sleep(0.5)
            shown = geometry(indicator)
            check(shown and (shown["x"], shown["y"], shown["width"], shown["height"]) == (0, 0, 20, 20),
                  f"the indicator is not 20x20 at (0,0): {shown}")
            check(viewable(indicator) and not iconic(indicator), f"the indicator is not on screen: {shown}, "
                                                                 f"{wm_state(indicator)}")
            check(above(indicator, corner.window), f"the indicator is below the window over the corner: "
                                                   f"{[hex(w) for w in stacking()]}")
            check(window_id(indicator) not in managed_windows(),
                  "the window manager manages the indicator as an ordinary window (a taskbar entry, tiled)")
            FIGURES.append(f"{ARGS.wm}: the indicator at {shown}, managed: "
                           f"{window_id(indicator) in managed_windows()}, the focus on the window over the corner: "
                           f"{has_focus(corner.window)}")
            check(has_focus(corner.window), "the window over the corner lost the focus")
            check(window_id(x("xdotool", "getwindowfocus")) != window_id(indicator), "the indicator has the focus")
            if not DESKTOP.wayland:
                corners = [screen_pixel(px, py) for px, py in ((0, 0), (19, 0), (0, 19), (19, 19))]
                check(all(indicator_green(p) for p in corners), f"the screen's corner shows {corners}, not the "
                                                                "indicator's border")
            check(iconic(scene.main) == DESKTOP.minimises, "the main window came back during the run" if
                  DESKTOP.minimises else "the main window went out of view during the run")
    finally:
        corner.stop()


def test_stop_restoresTheMainWindow(workdir):
    """A stop brings the minimised window back with the focus; where the window manager minimises nothing,
    the window stays in view and keeps the focus through the run. The run clicks once a minute ("Very
    Slow"): a click of its own in another window would focus that one."""
    with Scene(workdir) as scene:
        scene.tavrel.pick(xsession.PRESET_LIST, "Home", "Return")
        scene.tap_f9_until(running=True)
        wait_for_run_shown(scene)
        scene.tap_f9_until(running=False)
        wait_for(lambda: in_view(scene.main), 5, "the main window restored")
        wait_for(lambda: has_focus(scene.main), 5, "the restored window to be active")


def test_startAndStop_withTheButton(workdir):
    """A person clicks Start, later Stop: the run ends at the first click on Stop. Where the window manager
    minimised the window, the person brings it back from the taskbar first; where it did not (a tiling
    window manager), the Stop button stays in view and must take the click, though the program asked for
    the window to go down. The run clicks once a minute ("Very Slow"), so none of its own clicks meets the
    pointer on Stop."""
    with Scene(workdir) as scene:
        scene.tavrel.pick(xsession.PRESET_LIST, "Home", "Return")
        click_on(scene.main, START_BUTTON)
        scene.recorder.point_into()
        wait_for(scene.running, 5, "the Start button to start a run")
        wait_for_run_shown(scene)
        if DESKTOP.minimises:
            scene.activate(scene.main)
            wait_for(lambda: in_view(scene.main), 5, "the main window restored")
            time.sleep(0.5)
        clicks = 0
        for clicks in range(1, 3):
            click_on(scene.main, START_BUTTON)
            scene.recorder.point_into()
            try:
                wait_for(lambda: not scene.running(), 2, "the Stop button to stop the run")
                break
            except TestFailure:
                pass
        FIGURES.append(f"{ARGS.wm}: Start, then Stop clicked on the window in view: "
                       + ("the run ended at the first click" if not scene.running() and clicks == 1 else
                          f"the run {'ended only at click 2' if not scene.running() else 'went on after 2 clicks'}"))
        check(not scene.running() and clicks == 1,
              "the Stop button did nothing" + ("" if scene.running() else " at the first click"))
        check(in_view(scene.main), f"the main window is out of view after the stop: {wm_state(scene.main)}")


def test_stopWithTheWindowRestored_leavesTheFocusElsewhere(workdir):
    """The window restored right after F9, another program used, F9 again: the main window stays where
    it is and the other program keeps the keyboard."""
    taken = []
    with Scene(workdir) as scene:
        for round_ in range(ROUNDS):
            scene.start_and_restore_at_once()
            time.sleep(0.6)
            scene.activate(scene.recorder.window)
            scene.tap_f9_until(running=False)
            time.sleep(1.0)  # a late activation comes within this time
            if not has_focus(scene.recorder.window) or iconic(scene.main):
                taken.append(round_)
                scene.activate(scene.recorder.window)
    FIGURES.append(f"{ARGS.wm}: stop with the window restored right after the start: the main window took the "
                   f"focus in {len(taken)} of {ROUNDS} rounds")
    check(not taken, f"the stop took the focus from the other program in rounds {taken} of {ROUNDS}")


def test_restoreRightAfterTheStart_theStopButtonWorks(workdir):
    """A window the user brought back takes the user's clicks, however soon after the start it came. The
    run clicks once a minute ("Very Slow"), so none of its own clicks meets the pointer on Stop."""
    refused = 0
    rounds = 3
    with Scene(workdir) as scene:
        scene.tavrel.pick(xsession.PRESET_LIST, "Home", "Return")
        for _ in range(rounds):
            scene.recorder.point_into()
            scene.start_and_restore_at_once()
            time.sleep(0.3)
            click_on(scene.main, START_BUTTON)
            scene.recorder.point_into()
            try:
                wait_for(lambda: not scene.running(), 2, "the Stop button to stop the run")
            except TestFailure:
                refused += 1
                scene.tap_f9_until(running=False)
            scene.activate(scene.main)
    FIGURES.append(f"{ARGS.wm}: the Stop button on a window restored right after the start: refused in "
                   f"{refused} of {rounds} rounds")
    check(refused == 0, f"the Stop button did nothing in {refused} of {rounds} rounds")


def test_closeBoxDuringRun_endsTheProgram(workdir):
    with Scene(workdir) as scene:
        scene.tap_f9_until(running=True)
        DESKTOP.close(scene.main, ARGS.xclose)
        wait_for(lambda: not scene.tavrel.running(), 5, "the program to end")
        check(scene.tavrel.popen.returncode == 0, f"exit status {scene.tavrel.popen.returncode}")


def start_desktop(kind, home):
    """The desktop; a start that fails (on a busy machine an X server now and then goes at once, and the
    window manager finds no display) is tried once more, saying so."""
    for attempt in (1, 2):
        desktop = kind(os.path.join(home, f"desktop{attempt}"))
        try:
            desktop.start()
            return desktop
        except TestFailure as failure:
            desktop.stop()
            if attempt == 2:
                raise
            print(f"note: {ARGS.wm} did not start; once more. {failure}", flush=True)
    return None


def main():
    global ARGS, DESKTOP
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--wm", required=True, choices=sorted({**desktops.X11, **desktops.WAYLAND}))
    for tool in ("tavrel", "xrecorder", "xclose"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("tests", nargs="*", help="run only the tests whose names contain one of these")
    ARGS = parser.parse_args()
    kind = desktops.X11.get(ARGS.wm) or desktops.WAYLAND[ARGS.wm]
    home = tempfile.mkdtemp(prefix=f"tavrel-wm-{ARGS.wm}-")
    began = time.monotonic()
    try:
        DESKTOP = start_desktop(kind, home)
        FIGURES.append(f"{ARGS.wm}: the desktop up in {time.monotonic() - began:.1f} s")
        # The X tools and the recording windows started from here are the desktop's too: whatever a failed
        # start leaves behind ends with it.
        os.environ.update({k: DESKTOP.env[k] for k in ("DISPLAY", "XAUTHORITY", desktops.MARK) if k in DESKTOP.env})
        lost = DESKTOP.lost_windows
        if lost:
            FIGURES.append(f"{ARGS.wm}: {lost} window(s) mapped right after the start never showed")
        return xsession.run_tests(xsession.tests_of(globals()), FIGURES, f"tavrel-wm-{ARGS.wm}-", ARGS.tests,
                                  needs_window_manager=False)
    finally:
        if DESKTOP is not None:
            DESKTOP.stop()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
