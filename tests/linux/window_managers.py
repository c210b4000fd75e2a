#!/usr/bin/python3
"""The window-manager facing scenarios of the real program, one table played on each real window manager
Debian 12 ships: openbox, KWin, Mutter and the tiling i3 each managing an X server of its own (Xvfb), and
KWin and Mutter as Wayland compositors with the program on their XWayland (tests/linux/desktops.py starts
each headless on a private bus and ends it by process id), and the tiling Sway, a wlroots compositor
with the program on its XWayland, run with the program as the tests' unprivileged user (Sway refuses
root) and a virtual pointer of the test's own as its seat's pointer (tools/wlpointer).

A person's actions reach the window manager as a person's would: F9 through XTest, a restore from the
taskbar as _NET_ACTIVE_WINDOW (xdotool), the close box as _NET_CLOSE_WINDOW (xclose). A tiling window
manager has neither taskbar nor close box nor minimised windows: there its own commands stand in (i3's
and Sway's "kill", Sway's "focus"), and on Sway a click is the seat's pointer moved and pressed. What is
checked is what the window manager says and shows: WM_STATE, the stacking order, the active window (and
Sway's own focused node), the list of the windows it manages (and Sway's tree), and on an Xvfb screen
the pixels.

On KDE and GNOME the program keeps its X11 desktop services (no WAYLAND_DISPLAY in its environment):
the windows are XWayland's either way, and GNOME would ask about remote control before every test. What
the portal's clicks change for the window manager is tested in gnome_f9_taps.py. On Sway it clicks
through the compositor's virtual pointer as on a Sway session, where the seat's pointer is: XTest
pointer input on XWayland (the X11 way's clicks, xdotool's motion) leaves the seat's later clicks unseen
by Qt's windows there, so on Sway the test moves the pointer only through the seat.
Runs under the system's Python. Usage:
    window_managers.py --wm openbox|kwin-x11|mutter-x11|i3|kde|gnome|sway --tavrel T --xrecorder R --xclose C
        [--wlpointer P] [TEST...]
"""
import argparse
import os
import re
import shutil
import sys
import tempfile
import time

import desktop_session
import desktops
import sway_session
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


def on_screen(window, point):
    shown = geometry(window)
    check(shown is not None, f"window {window} is gone")
    return shown["x"] + point[0], shown["y"] + point[1]


def click_on(window, point):
    """A person's left click at a point of a window's client area, with the desktop's own pointer."""
    DESKTOP.click(*on_screen(window, point))


def point_into(recorder):
    """The desktop's pointer into a recording window: the run's clicks land there."""
    DESKTOP.move_pointer(*on_screen(recorder.window, (200, 150)))


def pick(tavrel, point, *keys, settle=0.4):
    """Opens a list of the main window with a click and picks with the keyboard, as a person might."""
    click_on(tavrel.main, point)
    time.sleep(settle)
    x("xdotool", "key", *keys)
    time.sleep(settle)


def in_view(window):
    """The window is on the screen. Sway's WM_STATE may read Iconic for a window it keeps on the screen
    (it marks an unfocused window so when it asks to be minimised): its own tree says what it shows."""
    if not DESKTOP.minimises:
        return viewable(window) and DESKTOP.shows(window)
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
    """The windows the window manager manages, as a taskbar reads them (_NET_CLIENT_LIST), or as its own
    view lists them where it keeps one (Sway's tree: wlroots lists in _NET_CLIENT_LIST, now and then, a
    window Sway leaves alone, as its XWayland window manager)."""
    own = DESKTOP.own_windows()
    if own is not None:
        return own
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
    """The program's environment: on KDE and GNOME without WAYLAND_DISPLAY (the X11 services); on Sway as
    a session gives it, so that its clicks go through the compositor's virtual pointer: XTest input on
    XWayland leaves the seat's later clicks unseen by Qt's windows there."""
    env = DESKTOP.program_env()
    if ARGS.wm not in desktops.WLROOTS:
        env.pop("WAYLAND_DISPLAY", None)
    return env


class Scene:
    """The program, and another program's window (a recording window) away from the main window, with the
    pointer in it; both ended by their ids."""

    def __init__(self, workdir):
        self.recorder = xsession.Recorder(ARGS.xrecorder, workdir,
                                          f"400x300+{DESKTOP.width - 430}+{DESKTOP.height - 330}")
        try:
            self.tavrel = xsession.Tavrel(ARGS.tavrel, prefix=DESKTOP.as_user([]), env=program_env(),
                                          output=os.path.join(workdir, "tavrel.out"), start_timeout=30)
            wait_for(lambda: has_focus(self.tavrel.main), 10, "the main window to take the focus")
            point_into(self.recorder)  # the run's clicks land there, never on the program's own window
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
        # A tap between two polls goes unseen and is tapped again; one seen but slow to show its indicator
        # on a busy machine must not be tapped again (that would stop the run it started), hence the wait
        # as long as tap_f9_until's.
        for _ in range(10):
            self.tap_f9()
            DESKTOP.activate(self.main)
            try:
                wait_for(self.running, 1.5, "the run")
                break
            except TestFailure:
                pass
        else:
            raise TestFailure(f"F9 did not start the click run, as its indicator shows (the main window: "
                              f"{wm_state(self.main)[0]})")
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
            point_into(corner)  # the user works there, and the run's clicks land there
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
            # Sway draws XWayland's windows that it leaves alone above every window it manages, whatever
            # XWayland's own stacking order says (and there is no picture of its screen to read here).
            if ARGS.wm not in desktops.WLROOTS:
                check(above(indicator, corner.window), f"the indicator is below the window over the corner: "
                                                       f"{[hex(w) for w in stacking()]}")
            if DESKTOP.lists_managed_windows:
                check(window_id(indicator) not in managed_windows(),
                      f"the window manager manages the indicator {hex(window_id(indicator))} as an ordinary window "
                      f"(a taskbar entry, tiled): {[hex(w) for w in managed_windows()]}")
            else:
                print(f"note: {ARGS.wm} says nowhere which windows it manages (wlroots' list for XWayland names, "
                      "now and then, a window it leaves alone)")
            FIGURES.append(f"{ARGS.wm}: the indicator at {shown}, managed: "
                           f"{window_id(indicator) in managed_windows()}, the focus on the window over the corner: "
                           f"{has_focus(corner.window)}")
            check(has_focus(corner.window), "the window over the corner lost the focus")
            check(window_id(x("xdotool", "getwindowfocus")) != window_id(indicator), "the indicator has the focus")
            if not DESKTOP.wayland:
                corners = [screen_pixel(px, py) for px, py in ((0, 0), (19, 0), (0, 19), (19, 19))]
                check(all(indicator_green(p) for p in corners), f"the screen's corner shows {corners}, not the "
                                                                "indicator's border")
            check(in_view(scene.main) != DESKTOP.minimises, "the main window came back during the run" if
                  DESKTOP.minimises else "the main window went out of view during the run")
    finally:
        corner.stop()


def test_run_aNativeWindowKeepsTheKeyboard(workdir):
    """On Sway the user may type in a native Wayland program while the run clicks: the indicator's showing
    takes the keyboard from it no more than from an X one (wlroots has a rule that hands the keyboard to
    some of the XWayland windows it leaves alone, as they map)."""
    if not hasattr(DESKTOP, "swaymsg"):
        # On an X server there is no native Wayland window; on KDE and GNOME the indicator's X focus is
        # checked (test_run_indicatorShowsOnTop_...), as those compositors give an override-redirect
        # window no keyboard.
        print(f"note: {ARGS.wm}: left to the X focus checks of the indicator's row")
        return
    # The recording window runs as the desktop's user and writes its log in a folder of that user's.
    folder = os.path.join(workdir, "native")
    os.makedirs(folder)
    os.chown(folder, DESKTOP.uid, DESKTOP.gid)
    os.chmod(workdir, 0o711)
    native = desktop_session.WaylandRecorder(ARGS.wlrecorder, DESKTOP, folder, False)
    try:
        with Scene(workdir) as scene:
            # The run clicks once a minute ("Very Slow"): a click of its own elsewhere would move the focus.
            pick(scene.tavrel, xsession.PRESET_LIST, "Home", "Return")
            DESKTOP.swaymsg("[app_id=wlrecorder]", "focus")  # the user works there
            wait_for(native.active, 5, "the native window to have the keyboard")
            scene.tap_f9_until(running=True)
            time.sleep(1.0)  # the indicator maps, and any focus change comes with it
            kept = native.active()
            FIGURES.append(f"{ARGS.wm}: the indicator shown while a native Wayland window has the keyboard: "
                           + ("the native window keeps it" if kept else "the native window lost it"))
            check(kept, "the indicator took the keyboard from the native Wayland window")
            scene.tap_f9_until(running=False)
    finally:
        native.stop()


def test_stop_restoresTheMainWindow(workdir):
    """A stop brings the minimised window back with the focus; where the window manager minimises nothing,
    the window stays in view and keeps the focus through the run. The run clicks once a minute ("Very
    Slow"): a click of its own in another window would focus that one."""
    with Scene(workdir) as scene:
        pick(scene.tavrel, xsession.PRESET_LIST, "Home", "Return")
        scene.tap_f9_until(running=True)
        wait_for_run_shown(scene)
        scene.tap_f9_until(running=False)
        wait_for(lambda: in_view(scene.main), 5, "the main window restored")
        wait_for(lambda: has_focus(scene.main), 5, "the restored window to be active")


def test_startAndStop_withTheButton(workdir):
    """A person starts a run, and later clicks Stop: the run ends at the first click on Stop. Where the
    window manager minimised the window, the person brings it back from the taskbar first; where it did
    not (a tiling window manager), the Stop button stays in view and must take the click, though the
    program asked for the window to go down. Started two ways: with the Start button, the main window
    focused; and with F9 while another program has the focus (Sway then marks the window Iconic, yet
    keeps it on the screen). The run clicks once a minute ("Very Slow"), so none of its own clicks meets
    the pointer on Stop."""
    results = []
    with Scene(workdir) as scene:
        pick(scene.tavrel, xsession.PRESET_LIST, "Home", "Return")
        for way in ("the Start button", "F9 in another program"):
            if way == "the Start button":
                scene.activate(scene.main)
                click_on(scene.main, START_BUTTON)
                point_into(scene.recorder)
                wait_for(scene.running, 5, "the Start button to start a run")
            else:
                scene.activate(scene.recorder.window)
                scene.tap_f9_until(running=True)
            wait_for_run_shown(scene)
            if DESKTOP.minimises:
                scene.activate(scene.main)
                wait_for(lambda: in_view(scene.main), 5, "the main window restored")
                time.sleep(0.5)
            clicks = 0
            for clicks in range(1, 3):
                click_on(scene.main, START_BUTTON)
                point_into(scene.recorder)
                try:
                    wait_for(lambda: not scene.running(), 2, "the Stop button to stop the run")
                    break
                except TestFailure:
                    pass
            stopped = not scene.running()
            results.append((way, stopped and clicks == 1))
            FIGURES.append(f"{ARGS.wm}: started with {way}, Stop clicked on the window in view: " +
                           ("the run ended at the first click" if stopped and clicks == 1 else
                            "the run ended only at the second click" if stopped else
                            f"the run went on after 2 clicks (WM_STATE {wm_state(scene.main)[0]})"))
            if not stopped:
                scene.tap_f9_until(running=False)
            check(in_view(scene.main), f"the main window is out of view after the stop: {wm_state(scene.main)}")
    refused = [way for way, ok in results if not ok]
    check(not refused, f"the Stop button did nothing at the first click on a run started with {refused}")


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
            if not has_focus(scene.recorder.window) or not in_view(scene.main):
                print(f"note: round {round_}: the focus on {hex(active_window())} (Sway's: "
                      f"{DESKTOP.focused_window()}), the main window {wm_state(scene.main)}", flush=True)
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
        pick(scene.tavrel, xsession.PRESET_LIST, "Home", "Return")
        for _ in range(rounds):
            point_into(scene.recorder)
            scene.start_and_restore_at_once()
            time.sleep(0.3)
            click_on(scene.main, START_BUTTON)
            point_into(scene.recorder)
            try:
                wait_for(lambda: not scene.running(), 2, "the Stop button to stop the run")
            except TestFailure:
                refused += 1
                scene.tap_f9_until(running=False)
            scene.activate(scene.main)
    FIGURES.append(f"{ARGS.wm}: the Stop button on a window restored right after the start: refused in "
                   f"{refused} of {rounds} rounds")
    check(refused == 0, f"the Stop button did nothing in {refused} of {rounds} rounds")


def test_veryFastStartedWithTheMouse_goesOnWhereTheWindowStaysInView(workdir):
    """Where the window manager keeps the main window in view during a run (i3, Sway), a person picks
    "Very Fast", clicks Start and leaves the pointer where it is: the run's own clicks must not press its
    own Stop, and the program says once why it holds them back. Once the pointer leaves the window the
    clicks go on into the other program; a person's Stop click during the run ends it, and no click of the
    run's own starts it again."""
    if DESKTOP.minimises:
        print(f"note: {ARGS.wm} minimises the main window during a run: its Stop is out of the run's reach")
        return
    with Scene(workdir) as scene:
        pick(scene.tavrel, xsession.PRESET_LIST, "End", "Return")
        scene.activate(scene.main)
        click_on(scene.main, START_BUTTON)
        # The run's first tick comes 100 ms after the start: where its click lands on Stop the run may be
        # over before the indicator is seen (the Start button itself works: test_startAndStop_withTheButton).
        time.sleep(1.5)  # fifteen of the run's ticks with the pointer resting on Stop
        went_on = scene.running()
        before = len(scene.recorder.events())
        if went_on:
            point_into(scene.recorder)
            time.sleep(1.0)
        into_other = len(scene.recorder.events()) - before
        stopped_by_hand = undone = None
        if went_on:
            click_on(scene.main, START_BUTTON)  # the person's Stop, during the run
            wait_for(lambda: not scene.running(), 3, "the person's Stop click to end the run")
            stopped_by_hand = True
            time.sleep(1.5)  # the pointer rests on Start now
            undone = scene.running()
        FIGURES.append(f"{ARGS.wm}: Very Fast started with the mouse, the pointer left on Stop: the run "
                       + (f"went on; {into_other} button events into the other program once the pointer left; "
                          f"the person's Stop {'was undone' if undone else 'held'}" if went_on else
                          "ended by its own click on Stop"))
        with open(scene.tavrel.output.name) as out:
            held_back = [line for line in out.read().splitlines() if "a click was held back" in line]
        check(went_on, "no run going 1.5 s after Start was clicked: the run's own click pressed its Stop")
        # Once for the fifteen ticks held back at the start; the person's Stop click may come a tick after the
        # pointer arrives on the window again, which is said once more.
        check(1 <= len(held_back) <= 2,
              f"the program said {len(held_back)} times why it held its clicks back: {held_back}")
        check(into_other >= 4, f"only {into_other} button events reached the other program once the pointer left")
        check(stopped_by_hand and not undone, "a click of the run's own started the run again after the person's Stop")
        if scene.running():
            scene.tap_f9_until(running=False)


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
    kinds = {**desktops.X11, **desktops.WAYLAND, **desktops.WLROOTS}
    parser.add_argument("--wm", required=True, choices=sorted(kinds))
    for tool in ("tavrel", "xrecorder", "xclose"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("--wlpointer", help="tools/wlpointer: the seat's pointer on a wlroots compositor")
    parser.add_argument("--wlrecorder", help="tools/wlrecorder: a native Wayland window (on Sway)")
    parser.add_argument("tests", nargs="*", help="run only the tests whose names contain one of these")
    ARGS = parser.parse_args()
    kind = kinds[ARGS.wm]
    home = tempfile.mkdtemp(prefix=f"tavrel-wm-{ARGS.wm}-")
    os.chmod(home, 0o711)  # a desktop that runs as the tests' own user reaches its folder inside
    began = time.monotonic()
    pointer = None
    try:
        DESKTOP = start_desktop(kind, home)
        FIGURES.append(f"{ARGS.wm}: the desktop up in {time.monotonic() - began:.1f} s")
        # The X tools and the recording windows started from here are the desktop's too: whatever a failed
        # start leaves behind ends with it.
        os.environ.update({k: DESKTOP.env[k] for k in ("DISPLAY", "XAUTHORITY", desktops.MARK) if k in DESKTOP.env})
        if ARGS.wm in desktops.WLROOTS:
            # A headless compositor's seat has no pointer: the person's hand is a virtual one.
            if not ARGS.wlpointer:
                parser.error(f"--wm {ARGS.wm} needs --wlpointer")
            os.environ.pop("XAUTHORITY", None)
            pointer = DESKTOP.pointer = sway_session.WlPointer(DESKTOP, ARGS.wlpointer)
        lost = DESKTOP.lost_windows
        if lost:
            FIGURES.append(f"{ARGS.wm}: {lost} window(s) mapped right after the start never showed")
        return xsession.run_tests(xsession.tests_of(globals()), FIGURES, f"tavrel-wm-{ARGS.wm}-", ARGS.tests,
                                  needs_window_manager=False)
    finally:
        if pointer is not None:
            pointer.close()
        if DESKTOP is not None:
            DESKTOP.stop()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
