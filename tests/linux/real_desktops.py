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
import statistics
import subprocess
import sys
import time

import compositor_input
import desktops
import xsession
from desktop_session import IMPL_REMOTE_DESKTOP, Session, Tools, settle
from xsession import check, wait_for

BTN_RIGHT = 0x111

ARGS = TOOLS = None
FIGURES = []


def state_changes(spy_log):
    """How often the main window's state changed, in the log of xprop -spy."""
    with open(spy_log) as log:
        states = [line.split(":")[-1].strip() for line in log if "window state" in line]
    return sum(1 for a, b in zip(states, states[1:]) if a != b)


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

def double_click_pauses(events, what):
    """Checks that the double clicks a window got keep their 100 ms pause; returns the figure. Each action
    is two pairs 100 ms apart, and the next action follows straight after its second pair, so the longer
    half of the gaps between presses are the pauses."""
    presses = [ms for kind, _, ms in events if kind == "press"]
    gaps = sorted(b - a for a, b in zip(presses, presses[1:]))
    pauses = gaps[len(gaps) // 2:]
    check(80 <= statistics.median(pauses) <= 130, f"{what}: pauses inside the double clicks: {pauses}")
    return (f"{what}: the pause inside a double click: median {statistics.median(pauses)} ms "
            f"(min {min(pauses)}, max {max(pauses)})")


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


def test_veryFastRightDouble_everyPressReachesTheWindowBeforeItsRelease(workdir):
    """The portal frontend runs each call on a thread of its own: the program must send a button event
    only after the last one was taken, or a release overtakes its press (and the button stays down)."""
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        session.start()
        actions = 100
        session.configure(right=True, double=True, click_limit=actions)
        native = session.wayland_recorder(maximized=True)
        session.point_at(native, "bottom-left")
        before = len(native.events())
        start = time.time()
        session.start_run()
        settle(lambda: len(native.events()), 60)
        sent = session.program_buttons(start)
        passed_on = session.backend_buttons(start)
        arrived = native.events()[before:]
        lost = 4 * actions - len(arrived)
        FIGURES.append(f"{ARGS.desktop}: Very Fast right double, {actions} actions: {len(sent)} events sent, "
                       f"{len(passed_on)} passed to the backend, {out_of_order(passed_on)} of them out of order, "
                       f"{len(arrived)} reached the native window, {lost} lost")
        check(len(sent) == 4 * actions, f"the program sent {len(sent)} button events for {actions} double clicks")
        check({button for button, _ in sent} == {BTN_RIGHT}, f"buttons sent: {sorted({b for b, _ in sent})}")
        in_order(passed_on, "the events the backend got")
        pairs = window_pairs(arrived)
        check(pairs == 2 * actions and lost == 0, f"{len(arrived)} button events reached the window of {4 * actions}")
        FIGURES.append(double_click_pauses(arrived, ARGS.desktop))
    finally:
        session.stop()


def run_losing_the_portal(session, what, lose, clicks, double=False, very_fast=True):
    """A run with a click limit, into the XWayland recording window, which both ways reach; the portal is
    lost mid-run, just after a click's release, when nothing is on its way (a press or release sent in
    the few milliseconds before the bus tells the program is lost with the portal, and no program can
    know). Returns the presses that arrived and the time of the loss."""
    session.start()
    session.configure(preset_keys=("End",) if very_fast else (), double=double, click_limit=clicks)
    recorder = session.x_recorder()
    session.point_at(recorder, "bottom-right")
    before = len(recorder.events())
    session.start_run()
    per_action = 4 if double else 2
    wait_for(lambda: len(recorder.events()) - before >= min(30, clicks * per_action // 3), 30, "the first clicks")
    landed = len(recorder.events())
    wait_for(lambda: len(recorder.events()) > landed and (len(recorder.events()) - before) % per_action == 0, 5,
             "a click", step=0.002)
    lost_at = time.time()
    lose(session)
    settle(lambda: len(recorder.events()), 60)
    pairs = xsession.presses(recorder.events()[before:], 1)
    wanted = 2 * clicks if double else clicks
    check(len(pairs) == wanted, f"{what}: {len(pairs)} of {wanted} presses reached the window")
    return pairs, lost_at


def portal_killed_mid_run(workdir, part, **run):
    """The portal's frontend or the desktop's backend is killed mid-run. A killed backend is the worse:
    the frontend goes on answering for it, and the backend it starts again knows no session. Every
    click must still land, and the program must ask the desktop again and click through it again."""

    def kill(session):
        session.desktop.kill_portal(part)
        session.answer_questions(required=False, timeout=10)

    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        pairs, killed_at = run_losing_the_portal(session, f"{part} killed", kill, **run)
        after = [e for e in session.backend_buttons(killed_at) if e[1]]
        asked_again = session.granted(killed_at)
        FIGURES.append(f"{ARGS.desktop}: portal {part} killed mid-run: {len(pairs)} presses arrived, {len(after)} "
                       f"of them through a new session" + ("" if asked_again else " (none asked for)"))
        check(asked_again, f"the program did not ask the desktop again after the portal's {part} went")
        check(after, "no click went through the portal again")
    finally:
        session.stop()


def test_portalBackendKilledMidRun_noClickLost_askedAgain(workdir):
    # At "Normal", once a second: a backend takes a click and passes it on to the compositor a moment
    # later, and on a busy machine a killed one takes the last clicks it had taken with it; a second
    # after a click it has none.
    portal_killed_mid_run(workdir, "backend", clicks=12, very_fast=False)


def test_portalFrontendKilledDuringDoubleClicks_noClickLostOrTwice_askedAgain(workdir):
    portal_killed_mid_run(workdir, "frontend", clicks=40, double=True)


def test_questionRefused_clicksAndF9GoTheX11Way(workdir):
    """GNOME: the user presses "Cancel" (KDE 5.27 never asks an unsandboxed program: the stand-in portal
    shows a refusal there). Clicks and F9 then work the X11 way: XWayland windows get the clicks, native
    Wayland windows none."""
    if ARGS.desktop == "kde":
        print("  (KDE: no question to refuse; tests/linux/portal.py shows it with the stand-in)")
        return
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        session.start(grant=False)
        answered = subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), "gnome_dialog.py"),
                                   "cancel"], env=session.desktop.env, timeout=60, capture_output=True)
        check(answered.returncode == 0, "GNOME asked no question to refuse")
        recorder = session.x_recorder()
        session.point_at(recorder, "bottom-right")
        before = len(recorder.events())
        session.tap_f9_until(running=True, key_map=True)
        wait_for(lambda: len(recorder.events()) - before >= 4, 15, "two clicks the X11 way")
        session.tap_f9_until(running=False, key_map=True)
        check(not session.program_buttons(), "the program sent clicks to the portal after the refusal")
        check(not session.granted(), "the session was granted")
    finally:
        session.stop()


def test_f9Held_togglesAtEveryPoll_tapsBetweenPollsNot(workdir):
    """KDE: held down, the shortcut repeats Activated and sends one Deactivated at the release; the run
    toggles at every poll that sees the key down, as with the key map. A tap down and up between two
    polls is not seen."""
    if ARGS.desktop != "kde":
        print("  (GNOME 43 has no shortcut portal)")
        return
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        tavrel = session.start()
        native = session.wayland_recorder()
        wait_for(native.active, 10, "the native window to take the keyboard")
        spy = os.path.join(workdir, "states")
        watcher = xsession.Process(["stdbuf", "-oL", "xprop", "-spy", "-id", tavrel.main, "WM_STATE"], output=spy)
        try:
            time.sleep(0.5)
            session.hands.key(compositor_input.KEY_F9, True)
            time.sleep(1.0)
            session.hands.key(compositor_input.KEY_F9, False)
            time.sleep(1.0)
            held = state_changes(spy)
            for _ in range(5):  # down and up again within 10 ms
                session.hands.tap(compositor_input.KEY_F9, 10)
                time.sleep(0.25)
            time.sleep(0.5)
        finally:
            watcher.stop()
        tapped = state_changes(spy) - held
        FIGURES.append(f"{ARGS.desktop}: F9 held 1 s at the compositor: {held} toggles; five 10 ms taps: {tapped}")
        check(3 <= held <= 11, f"F9 held for a second made {held} toggles")
        # A poll may, rarely, fall between the two signals and rightly see the key down.
        check(tapped <= 1, f"five taps released at once made {tapped} toggles")
        if session.running():
            session.tap_f9_until(running=False)
    finally:
        session.stop()


def test_sessionAsksQtForWayland_theWindowsStayOnXWayland(workdir):
    """Wayland sessions often set QT_QPA_PLATFORM=wayland for every program. Tavrel's windows must stay
    on XWayland all the same, where they can keep their place on top and minimise, and where the X
    services of the program find them."""
    if ARGS.desktop != "kde":
        print("  (one desktop shows it: GNOME would ask its question once more for nothing new)")
        return
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        session.start(QT_QPA_PLATFORM="wayland")  # waits for the main window on XWayland
        session.tap_f9_until(running=True)
        session.tap_f9_until(running=False)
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
