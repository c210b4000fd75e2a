#!/usr/bin/python3
"""The real Tavrel program on the real Wayland desktops Debian 12 ships, headless: KDE Plasma 5.27
(kwin_wayland, xdg-desktop-portal-kde) and GNOME 43 (mutter, xdg-desktop-portal-gnome), each started
for each test on a private session bus (tests/linux/desktops.py) and ended by process id.

The test's own input comes from the compositor (tests/linux/compositor_input.py), as a person's would.
Two recording windows log what arrives: xrecorder on XWayland, and wlrecorder, a native Wayland program
that only input through the compositor can reach. dbus-monitor logs what the program asked of the
portal and what the portal passed on to the desktop's backend. GNOME's questions are answered through
its accessibility bus (tests/linux/gnome_dialog.py). Runs under the system's Python (python3-dbus,
python3-gi, python3-pyatspi). Usage: real_desktops.py --desktop kde|gnome --tavrel ... [TEST...]
"""
import argparse
import os
import sys
import time

import desktops
import xsession
from desktop_session import IMPL_REMOTE_DESKTOP, Session, Tools
from xsession import check, wait_for

ARGS = TOOLS = None
FIGURES = []


def settle(count, limit, quiet=2.0):
    """Waits until the count has not changed for the quiet time (the run has ended), at most the limit."""
    deadline = time.monotonic() + limit
    last, since = count(), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.1)
        now = count()
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return last
    raise TestFailure(f"the count was still changing after {limit} s")


def out_of_order(events):
    """How many events break the press, release, press, ... alternation."""
    return sum(1 for i, (_, pressed) in enumerate(events) if pressed != (i % 2 == 0))


def in_order(events, what):
    """Checks that presses and releases alternate, each release the press's button; returns the pairs."""
    pairs = 0
    for i, (button, pressed) in enumerate(events):
        check(pressed == (i % 2 == 0), f"{what}: event {i} of {len(events)} is a {'press' if pressed else 'release'} "
                                      f"where a {'press' if i % 2 == 0 else 'release'} belongs: {events[max(0, i - 3):i + 3]}")
        if not pressed:
            check(button == events[i - 1][0], f"{what}: the release of {button} follows a press of {events[i - 1][0]}")
            pairs += 1
    return pairs


def window_pairs(events):
    """The (press, release) pairs a recording window got, each press checked to be followed by its release."""
    pairs = 0
    for i, event in enumerate(events):
        if event[0] == "press":
            check(i + 1 < len(events) and events[i + 1][0] == "release" and events[i + 1][1] == event[1],
                  f"the window's press {i} is not followed by its release: {events[max(0, i - 2):i + 3]}")
            pairs += 1
    return pairs


# --- the tests -----------------------------------------------------------------------------------------

def test_f9_throughTheDesktopsShortcut_whileANativeWindowHasTheFocus(workdir):
    """KDE binds F9 and reports it while a native Wayland program has the keyboard; GNOME 43 has no
    shortcut portal, and the program says so."""
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        session.start()
        if not session.kde:
            said = session.stderr()
            check("binds no key" in said, f"the program did not say that GNOME bound no key: {said!r}")
            return
        native = session.wayland_recorder()
        wait_for(native.active, 10, "the native window to take the keyboard")
        taps = session.tap_f9_until(running=True)
        check(native.active(), "the native window lost the keyboard when the run started")
        stop_taps = session.tap_f9_until(running=False)
        check("binds no key" not in session.stderr(), "the program said KDE bound no key")
        FIGURES.append(f"{ARGS.desktop}: F9 at the compositor with a native window focused: started after {taps} "
                       f"tap(s), stopped after {stop_taps}; the native window saw {len(native.keys())} F9 event(s)")
    finally:
        session.stop()


def test_veryFastDouble_everyPressReachesTheWindowBeforeItsRelease(workdir):
    """The portal frontend runs each call on a thread of its own: the program must send a button event
    only after the last one was taken, or a release overtakes its press."""
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        tavrel = session.start()
        actions = 100
        session.configure(double=True, click_limit=actions)
        native = session.wayland_recorder(maximized=True)
        session.point_at(native, "bottom-left")
        before = len(native.events())
        start = time.time()
        if session.kde:
            session.tap_f9_until(running=True)
        else:
            tavrel.tap_f9_until(running=True)  # GNOME 43 has no shortcut portal: the key map of XWayland
        settle(lambda: len(native.events()), 60)
        sent = session.program_buttons(start)
        passed_on = session.backend_buttons(start)
        arrived = native.events()[before:]
        lost = 4 * actions - len(arrived)
        FIGURES.append(f"{ARGS.desktop}: Very Fast double, {actions} actions: {len(sent)} events sent, "
                       f"{len(passed_on)} passed to the backend, {out_of_order(passed_on)} of them out of order, "
                       f"{len(arrived)} reached the native window, {lost} lost")
        check(len(sent) == 4 * actions, f"the program sent {len(sent)} button events for {actions} double clicks")
        in_order(passed_on, "the events the backend got")
        pairs = window_pairs(arrived)
        check(pairs == 2 * actions and lost == 0, f"{len(arrived)} button events reached the window of {4 * actions}")
    finally:
        session.stop()


def test_backendCrash_theRestGoTheX11Way_thenThePortalAgain(workdir):
    """The desktop's portal backend is killed mid-run: the frontend answers for it, its successor knows no
    session. Every click must still land, and the program must ask for a new session."""
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        tavrel = session.start()
        clicks = 80
        session.configure(click_limit=clicks)  # Very Fast, single
        recorder = session.x_recorder()
        session.point_at(recorder, "bottom-right")
        before = len(recorder.events())
        start = time.time()
        if session.kde:
            session.tap_f9_until(running=True)
        else:
            tavrel.tap_f9_until(running=True)
        wait_for(lambda: len(recorder.events()) - before >= 30, 10, "the first clicks")
        # Just after a click: one sent in the few milliseconds before the bus tells the program that the
        # backend went is lost with it, and no program can know.
        landed = len(recorder.events())
        wait_for(lambda: len(recorder.events()) > landed, 2, "a click", step=0.002)
        killed_at = time.time()
        session.desktop.kill_backend()
        session.answer_questions(required=False, timeout=10)
        settle(lambda: len(recorder.events()), 60)
        arrived = recorder.events()[before:]
        pairs = xsession.presses(arrived, 1)
        through_portal_after = [e for e in session.backend_buttons(killed_at) if e[1]]
        asked_again = session.granted(killed_at)
        FIGURES.append(f"{ARGS.desktop}: backend killed mid-run: {len(pairs)} of {clicks} clicks arrived, "
                       f"{len(through_portal_after)} passed to a backend after the kill"
                       f"{'' if asked_again else ' (none asked for)'}")
        check(len(pairs) == clicks, f"{len(pairs)} of {clicks} clicks reached the window")
        check(asked_again, "the program did not ask the desktop again after its backend went")
        check(through_portal_after, "no click went through the portal again")
    finally:
        session.stop()


def test_permissionQuestion_namesTheMainWindowAsItsParent(workdir):
    """The program passes its main window to Start, so the desktop can put the question over it."""
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        tavrel = session.start()
        start = session.bus.calls("Start", "org.freedesktop.portal.RemoteDesktop", sender=session.sender)[-1]
        parent = start.args[1]
        check(parent == f"x11:{int(tavrel.main):x}", f"Start named the parent {parent!r}, the main window is "
                                                      f"{int(tavrel.main):#x}")
        passed_on = session.bus.calls("Start", IMPL_REMOTE_DESKTOP)[-1]
        check(parent in passed_on.args, f"the frontend passed {passed_on.args} to the backend")
        FIGURES.append(f"{ARGS.desktop}: Start's parent window {parent}")
    finally:
        session.stop()


def main():
    global ARGS, TOOLS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--desktop", required=True, choices=sorted(desktops.WAYLAND))
    for tool in ("tavrel", "xrecorder", "wlrecorder"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("tests", nargs="*", help="run only the tests whose names contain one of these")
    ARGS = parser.parse_args()
    TOOLS = Tools(ARGS.tavrel, ARGS.xrecorder, ARGS.wlrecorder)
    return xsession.run_tests(xsession.tests_of(globals()), FIGURES, f"tavrel-{ARGS.desktop}-", ARGS.tests,
                              needs_window_manager=False)


if __name__ == "__main__":
    sys.exit(main())
