#!/usr/bin/python3
"""The real Tavrel program on the real Wayland desktops with portals, headless: Debian 12's KDE Plasma 5.27
(kwin_wayland, xdg-desktop-portal-kde) and GNOME 43 (mutter, xdg-desktop-portal-gnome), and Debian 13's
GNOME 48 (gnome-shell) and KDE Plasma 6.3 from the Debian 13 tree, each started for each test on a
private session bus (tests/linux/desktops/) and ended by process id. One table of rows runs on each; a
row a desktop cannot show says so.

The test's own input comes from the compositor (tests/linux/compositor_input.py), as a person's would.
Two recording windows log what arrives: xrecorder on XWayland, and wlrecorder, a native Wayland program
that only input through the compositor can reach. dbus-monitor logs what the program asked of the
portal and what the portal passed on to the desktop's backend. GNOME's questions are answered through
its accessibility bus (tests/linux/portal_dialog.py). Runs under the system's Python (python3-dbus,
python3-gi, python3-pyatspi). Usage: real_desktops.py --desktop DESKTOP --tavrel ... [TEST...]
"""
import argparse
import os
import statistics
import sys
import time

import compositor_input
import desktop_session
import desktops
import xsession
from desktop_session import IMPL_REMOTE_DESKTOP, Session, Tools, settle
from xsession import check, wait_for

BTN_RIGHT = 0x111

ARGS = TOOLS = DESKTOP = None  # DESKTOP: the desktop's class, what it offers
FIGURES = []
# Each row runs in one of two halves (ctest runs each half as a test of its own, so that neither comes
# near its time limit); a row in no half would run nowhere, and fails the run.
HALVES = {}


def half(number):
    def placed(test):
        HALVES[test.__name__] = number
        return test
    return placed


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


@half(0)
def test_f9_throughTheDesktopsShortcut_whileANativeWindowHasTheFocus(workdir):
    """KDE binds F9 and reports it while a native Wayland program has the keyboard; so does GNOME 48 once
    the program has named itself and the person has answered "Add Keyboard Shortcuts" (once: a second
    start asks nothing, and on Plasma 6 opens nothing). GNOME 43 has no shortcut portal, and the program
    says so."""
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        session.start()
        if not DESKTOP.binds_f9:
            said = session.stderr()
            check("binds no key" in said, f"the program did not say that {ARGS.desktop} bound no key: {said!r}")
            return
        shortcuts_asked = session.shortcuts_asked
        native = session.wayland_recorder()
        wait_for(native.active, 10, "the native window to take the keyboard")
        taps = tap_f9_at_the_compositor(session, running=True)
        check(native.active(), "the native window lost the keyboard when the run started")
        stop_taps = session.tap_f9_until(running=False)
        check("binds no key" not in session.stderr(), f"the program said {ARGS.desktop} bound no key")
        FIGURES.append(f"{ARGS.desktop}: F9 at the compositor with a native window focused: started after {taps} "
                       f"tap(s), stopped after {stop_taps}; the native window saw {len(native.keys())} F9 event(s)"
                       + ("; the shortcut question came" if shortcuts_asked else ""))
        if DESKTOP.asks == "once":
            second_start_asksNothing(session)
    finally:
        session.stop()


def tap_f9_at_the_compositor(session, running):
    """F9 tapped at the compositor until the run starts or stops; says how the program answered when it
    does not."""
    try:
        return session.tap_f9_until(running=running)
    except xsession.TestFailure as failure:
        said = session.stderr().strip().splitlines()
        raise xsession.TestFailure(f"{failure}; the program said: {said}") from None


def second_start_asksNothing(session, launched_by=None):
    """The program started again on the same desktop: no question (the restore token and the bound
    shortcut are kept), nothing opened (Plasma's System Settings page after a BindShortcuts, which
    headless says it cannot open), and F9 at the compositor toggles the run."""
    opened_before = settings_opened(session)
    session.tavrel.stop()
    session.closers.remove(session.tavrel.stop)
    restarted = time.time()
    session.start(grant=False, launched_by=launched_by)
    asked = session.answer_questions(required=False, timeout=8)
    shortcuts_asked = session.answer_shortcuts_question(timeout=3)
    wait_for(lambda: session.granted(restarted), 20, "the desktop to grant the session again")
    binds = [c for c in session.bus.calls("BindShortcuts", "org.freedesktop.portal.GlobalShortcuts") if c.time > restarted]
    opened = settings_opened(session) - opened_before
    taps = tap_f9_at_the_compositor(session, running=True)
    session.tap_f9_until(running=False)
    FIGURES.append(f"{ARGS.desktop}: a second start: asked {'again' if asked else 'nothing'}, the shortcut question "
                   f"{'again' if shortcuts_asked else 'not'}, {len(binds)} BindShortcuts, {opened} settings page(s) "
                   f"opened, F9 started the run after {taps} tap(s)")
    check(not asked, "the desktop asked about remote control again at the second start")
    check(not shortcuts_asked, "the desktop asked about the shortcut again at the second start")
    check(opened == 0, f"the second start opened the desktop's settings {opened} time(s) ({len(binds)} BindShortcuts)")


def settings_opened(session):
    """How often the desktop's portal backend tried to open its settings (Plasma's System Settings after a
    BindShortcuts: headless it has nothing to open them with, and says so in the bus's log)."""
    return sum(1 for line in session.desktop.log("dbus").splitlines() if "systemsettings://" in line)


@half(0)
def test_question_answeredOnce_tokenKept_secondStartNotAsked(workdir):
    """Where the desktop keeps the answer (a restore token), the question comes once: the token is kept
    readable by the user only (0600 in a 0700 folder), and a second start of the program is asked
    nothing and clicks through the desktop."""
    if DESKTOP.asks != "once":
        print(f"  ({ARGS.desktop}: remote-desktop version 1 gives no restore token: it asks "
              f"{DESKTOP.asks or 'nothing'})")
        return
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        session.start()
        folder = os.path.join(session.desktop.env["XDG_STATE_HOME"], "tavrel")
        token = os.path.join(folder, "remote-desktop-token")  # written beside, then renamed into place
        wait_for(lambda: os.path.exists(token), 10, "the restore token")
        tokens = [os.path.join(folder, name) for name in os.listdir(folder)]
        modes = {path: oct(os.stat(path).st_mode & 0o777) for path in [folder, *tokens]}
        check(os.stat(folder).st_mode & 0o777 == 0o700, f"the token's folder: {modes}")
        check(all(os.stat(path).st_mode & 0o777 == 0o600 for path in tokens), f"the token: {modes}")
        session.tavrel.stop()
        session.closers.remove(session.tavrel.stop)
        restarted = time.time()
        session.start(grant=False)
        asked = session.answer_questions(required=False, timeout=8)
        wait_for(lambda: session.granted(restarted), 20, "the desktop to grant the session with the token")
        session.configure(click_limit=10)
        recorder = session.x_recorder()
        session.point_at(recorder, "bottom-right")
        before = len(recorder.events())
        session.start_run()
        settle(lambda: len(recorder.events()), 30)
        through = [e for e in session.program_buttons(restarted) if e[1]]
        FIGURES.append(f"{ARGS.desktop}: restore token {modes}; second start asked "
                       f"{'again' if asked else 'nothing'}; {len(through)} presses through the portal")
        check(not asked, "the second start was asked again")
        check(len(xsession.presses(recorder.events()[before:], 1)) == 10, "the second start's run lost clicks")
        check(len(through) == 10, f"{len(through)} of 10 presses went through the portal after the second start")
    finally:
        session.stop()


@half(0)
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
    know). Returns the presses that arrived, the time of the loss and how far into the run it came."""
    session.start()
    session.configure(preset_keys=("End",) if very_fast else (), double=double, click_limit=clicks)
    recorder = session.x_recorder()
    session.point_at(recorder, "bottom-right")
    before = len(recorder.events())
    session.start_run()
    shown = time.monotonic()
    per_action = 4 if double else 2
    wait_for(lambda: len(recorder.events()) - before >= min(30, clicks * per_action // 3), 30, "the first clicks")
    landed = len(recorder.events())
    wait_for(lambda: len(recorder.events()) > landed and (len(recorder.events()) - before) % per_action == 0, 5,
             "a click", step=0.002)
    lost_at, lost_in = time.time(), time.monotonic() - shown
    at_the_loss = len(recorder.events()) - before
    lose(session)
    settle(lambda: len(recorder.events()), 60)
    pairs = xsession.presses(recorder.events()[before:], 1)
    wanted = 2 * clicks if double else clicks
    check(len(pairs) == wanted, f"{what}: {len(pairs)} of {wanted} presses reached the window")
    return pairs, lost_at, f"{at_the_loss} of {2 * wanted} button events in, {lost_in:.1f} s after the run showed"


def portal_killed_mid_run(workdir, part, **run):
    """The portal's frontend or the desktop's backend is killed mid-run. A killed backend is the worse:
    the frontend goes on answering for it, and the backend it starts again knows no session. Every
    click must still land, and the program must ask the desktop again and click through it again."""

    def kill(session):
        session.desktop.kill_portal(part)
        if part == "frontend" and DESKTOP.asks == "once":
            # The program names itself to the portal started anew, which then takes its restore token and
            # knows its shortcut: a question now means the program went nameless.
            asked = session.answer_questions(required=False, timeout=10)
            shortcuts_asked = session.answer_shortcuts_question(timeout=3)
            check(not asked and not shortcuts_asked,
                  f"the desktop asked again after its portal's frontend went (remote control: {asked}, "
                  f"shortcut: {shortcuts_asked}): the program did not name itself to the new portal")
        else:
            session.answer_questions(required=False, timeout=10)

    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        pairs, killed_at, how_far = run_losing_the_portal(session, f"{part} killed", kill, **run)
        after = [e for e in session.backend_buttons(killed_at) if e[1]]
        asked_again = session.granted(killed_at)
        # One new session asked for, however many of the desktop's parts went with the one killed (GNOME
        # 43's backend leaves with its frontend): each Start is a question on a desktop that asks.
        starts = [c for c in session.bus.calls("Start", "org.freedesktop.portal.RemoteDesktop", sender=session.sender)
                  if c.time > killed_at]
        FIGURES.append(f"{ARGS.desktop}: portal {part} killed mid-run, {how_far}: {len(pairs)} presses arrived, "
                       f"{len(after)} of them through a new session, {len(starts)} Start(s) asked"
                       + ("" if asked_again else " (none asked for)"))
        check(asked_again, f"the program did not ask the desktop again after the portal's {part} went")
        check(len(starts) == 1, f"the program asked the desktop {len(starts)} times after the portal's {part} went")
        # Where the harness lost the portal near the run's end, the new session had nothing left to click:
        # how far in it came tells that fault of the harness's from the program's.
        check(after, f"no click went through the portal again (the portal was lost {how_far})")
    finally:
        session.stop()


@half(1)
def test_portalBackendKilledMidRun_noClickLost_askedAgain(workdir):
    # At "Normal", once a second: a backend takes a click and passes it on to the compositor a moment
    # later, and on a busy machine a killed one takes the last clicks it had taken with it; a second
    # after a click it has none.
    portal_killed_mid_run(workdir, "backend", clicks=12, very_fast=False)


@half(1)
def test_portalFrontendKilledDuringDoubleClicks_noClickLostOrTwice_askedAgain(workdir):
    # A hundred Very Fast double clicks, about ten seconds: the new session, asked for and granted after
    # the loss, has the rest of the run to show its clicks in (with forty, a harness slow to see the
    # run's start killed the frontend as the last click landed).
    portal_killed_mid_run(workdir, "frontend", clicks=100, double=True)


def start_and_cancel(session):
    """The program started, and its remote-control question cancelled as a person would."""
    session.start(grant=False)
    check(desktop_session.answer(session.desktop, DESKTOP.question, "cancel"),
          f"{ARGS.desktop} asked no question to cancel")


@half(1)
def test_questionRefused_clicksGoTheX11Way_F9StillToggles(workdir):
    """GNOME and Plasma 6: the user presses "Cancel" (KDE 5.27 never asks an unsandboxed program: the
    stand-in portal shows a refusal there). The clicks then go the X11 way: XWayland windows get them,
    native Wayland windows none. F9 still starts and stops the run: through the desktop's shortcut where
    it stays bound (the refusal was of the remote control), else from XWayland's key map."""
    if not DESKTOP.asks:
        print(f"  ({ARGS.desktop}: no question to refuse; tests/linux/portal.py shows it with the stand-in)")
        return
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        start_and_cancel(session)
        recorder = session.x_recorder()
        session.point_at(recorder, "bottom-right")
        before = len(recorder.events())
        session.start_run()  # the desktop's shortcut stays bound: the refusal was of the remote control
        wait_for(lambda: len(recorder.events()) - before >= 4, 15, "two clicks the X11 way")
        session.tap_f9_until(running=False, key_map=not session.f9_bound())
        check(not session.program_buttons(), "the program sent clicks to the portal after the refusal")
        check(not session.granted(), "the session was granted")
    finally:
        session.stop()


X11_WAY = "tavrel: the clicks go the X11 way and reach XWayland windows only: "


@half(1)
def test_questionCancelled_theProgramSaysTheClicksGoTheX11Way(workdir):
    """The person cancels the remote-control question: the program says, beyond its first line, that its
    clicks go the X11 way and reach XWayland windows only, and why."""
    if not DESKTOP.asks:
        print(f"  ({ARGS.desktop}: no question to cancel; tests/linux/portal.py shows a refusal with the stand-in)")
        return
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        start_and_cancel(session)
        try:
            wait_for(lambda: X11_WAY in session.stderr(), 5, "the program to say which way its clicks go")
        except xsession.TestFailure:
            pass
        lines = session.stderr().strip().splitlines()
        FIGURES.append(f"{ARGS.desktop}: the question cancelled, the program said {lines}")
        check(any(line.startswith(X11_WAY) for line in lines[1:]),
              f"no line says that the clicks go the X11 way after the question was cancelled: {lines}")
    finally:
        session.stop()


@half(0)
def test_f9Held_togglesAtEveryPoll_tapsBetweenPollsNot(workdir):
    """Where the desktop binds F9 (KDE; GNOME 48): held down, the shortcut repeats Activated and sends one Deactivated at the release; the run
    toggles at every poll that sees the key down, as with the key map. A tap down and up between two
    polls is not seen."""
    if not DESKTOP.binds_f9:
        print(f"  ({ARGS.desktop} has no shortcut portal)")
        return
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        tavrel = session.start()
        native = session.wayland_recorder()
        wait_for(native.active, 10, "the native window to take the keyboard")
        watcher, spy = xsession.watch_main_window(tavrel, workdir, "states")
        try:
            time.sleep(0.5)
            session.hands.key(compositor_input.KEY_F9, True)
            time.sleep(1.0)
            session.hands.key(compositor_input.KEY_F9, False)
            time.sleep(1.0)
            held = xsession.state_changes(spy)
            for _ in range(5):  # down and up again within 10 ms
                xsession.at_a_random_phase_of_the_f9_poll()
                session.hands.tap(compositor_input.KEY_F9, 10)
                time.sleep(0.25)
            time.sleep(0.5)
        finally:
            watcher.stop()
        tapped = xsession.state_changes(spy) - held
        FIGURES.append(f"{ARGS.desktop}: F9 held 1 s at the compositor: {held} toggles; five 10 ms taps: {tapped}")
        check(3 <= held <= 11, f"F9 held for a second made {held} toggles")
        # A poll falls between a tap's two signals, and rightly sees the key down, with the chance of the
        # signals' gap over the poll period: about one tap in eight here (gaps of 9 to 19 ms on GNOME 48's
        # bus), so now and then two of the five toggle (once in a fresh make test on GNOME 48). A program
        # toggling at each Activated toggles at all five; four or more come from polls by chance about once
        # in a thousand runs.
        check(tapped <= 3, f"five taps released at once made {tapped} toggles, as if every Activated toggled")
        if session.running():
            session.tap_f9_until(running=False)
    finally:
        session.stop()


@half(1)
def test_f9Tapped_whileAnXWaylandWindowHasTheFocus_oneTapOneToggle(workdir):
    """F9 at the compositor while a window of XWayland has the keyboard, as when the user's target is an X11
    program: the desktop's shortcut reports the tap, and GNOME 48 lets the key through to XWayland as well,
    whose key map shows it down a poll later. Each tap toggles once, never twice (a run started and
    stopped again before its first click)."""
    if not DESKTOP.binds_f9:
        print(f"  ({ARGS.desktop} has no shortcut portal)")
        return
    taps = 10
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        tavrel = session.start()
        recorder = session.x_recorder()
        session.point_at(recorder, "bottom-right")  # the click gives the X window the keyboard
        session.configure(preset_keys=("Home",))  # Very Slow: no click of the run's within the test
        session.point_at(recorder, "bottom-right")
        watcher, spy = xsession.watch_main_window(tavrel, workdir, "states")
        per_tap = []
        try:
            time.sleep(0.5)
            for _ in range(taps):
                before = xsession.state_changes(spy)
                # Half the poll period: one poll sees it down (a tap as long as the period, 100 to 109 ms
                # between the signals on GNOME 48's bus, is rightly seen by two now and then).
                xsession.at_a_random_phase_of_the_f9_poll()
                session.hands.tap(compositor_input.KEY_F9, 50)
                time.sleep(1.0)
                per_tap.append(xsession.state_changes(spy) - before)
        finally:
            watcher.stop()
        FIGURES.append(f"{ARGS.desktop}: F9 tapped {taps} times with an XWayland window focused: toggles per tap "
                       f"{per_tap}")
        check(max(per_tap) <= 1, f"a tap toggled twice: {per_tap}")
        # Each tap is seen with a chance of about one half: none of ten seen is one run in a thousand.
        check(sum(per_tap) >= 1, f"none of {taps} taps toggled")
        if session.running():
            session.tap_f9_until(running=False)
    finally:
        session.stop()


@half(0)
def test_f9DownInXWaylandsKeyMap_whenThePortalGoes_theRunGoesOn(workdir):
    """GNOME 48 passes the shortcut's F9 to an XWayland window with the keyboard as well, and XWayland may
    keep the key down in its map long after the release, until its keyboard focus changes. The program
    reads the key map again while the portal is away: a run started with F9 stopped itself when the
    portal's frontend went (1 run in 20 on a busy machine). Here the key map holds F9 down for certain
    (XTest) while the shortcut is the key, and the frontend is killed: the run must go on, and the
    release must not toggle either."""
    if not DESKTOP.binds_f9:
        print(f"  ({ARGS.desktop} has no shortcut portal)")
        return
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        tavrel = session.start()
        recorder = session.x_recorder()
        session.configure(preset_keys=("Home",))  # Very Slow: the run's clicks play no part
        session.point_at(recorder, "bottom-right")
        session.start_run()
        watcher, spy = xsession.watch_main_window(tavrel, workdir, "states")
        try:
            time.sleep(0.5)
            before = xsession.state_changes(spy)
            xsession.x("xdotool", "keydown", "F9")
            try:
                time.sleep(0.5)
                killed_at = time.time()
                session.desktop.kill_portal("frontend")
                wait_for(lambda: session.granted(killed_at), 20, "the remote control granted again")
                time.sleep(1.5)  # the shortcut bound again meanwhile
            finally:
                xsession.x("xdotool", "keyup", "F9")
            time.sleep(0.5)
            toggles = xsession.state_changes(spy) - before
        finally:
            watcher.stop()
        FIGURES.append(f"{ARGS.desktop}: F9 down in XWayland's key map while the portal's frontend went and came "
                       f"back: {toggles} toggles")
        check(toggles == 0 and session.running(), f"the run toggled {toggles} times, running: {session.running()}")
        # F9 is not tapped again here: Plasma's test hands go through the portal that was killed, and GNOME
        # 48's backend goes on sending the shortcut for the session of the frontend that went.
    finally:
        session.stop()


@half(1)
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


@half(1)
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


PORTAL = "org.freedesktop.portal.Desktop"
PORTALS_CHOSEN = "tavrel: desktop services: XDG desktop portals"
NAME_REFUSED = "tavrel: the desktop portals did not take the app id"


@half(0)
def test_firstStartInAFreshSession_theProgramStartsThePortal_portalsChosenSessionOpenedF9Bound(workdir):
    """In a session just logged in to no portal runs: the first program that asks starts it (the bus
    starts xdg-desktop-portal on demand), as the program does when it is started from the session's
    autostart. The test ends the frontend its bus started before the program starts. The program names
    itself and asks letting the bus start the portal: it chooses the portals, its session opens, and F9 is
    bound where the desktop binds it."""
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        killed = []
        for _ in range(3):  # nothing else of the desktop may start it again before the program does
            if session.desktop.owner_pid(PORTAL) is None:
                break
            killed.append(session.desktop.kill_portal("frontend"))
        check(session.desktop.owner_pid(PORTAL) is None, "a portal frontend ran again before the program started")
        started = time.time()
        session.start()
        session.renew_hands()  # KDE's went with the frontend
        lines = session.stderr().strip().splitlines()
        started_by = [c for c in session.bus.calls("Register", "org.freedesktop.host.portal.Registry",
                                                   sender=session.sender) if c.time > started]
        FIGURES.append(f"{ARGS.desktop}: a first start with no portal running (frontend {killed} ended): the "
                       f"program said {lines[:1]}, the frontend now {session.desktop.owner_pid(PORTAL)}, "
                       f"{len(started_by)} Register, the main window up {session.tavrel.startup_ms:.0f} ms after "
                       f"the start")
        check(lines and lines[0].startswith(PORTALS_CHOSEN), f"the program did not choose the portals: {lines}")
        check(session.desktop.owner_pid(PORTAL) not in (None, *killed), "no new portal frontend runs")
        if DESKTOP.binds_f9:
            tap_f9_at_the_compositor(session, running=True)
            session.tap_f9_until(running=False)
            check("binds no key" not in session.stderr(), f"the program said {ARGS.desktop} bound no key")
    finally:
        session.stop()


def backend_app_ids(session, since=0.0):
    """The app ids the portal passed on to the desktop's backend with each CreateSession of remote
    control: whom the portal took the program for."""
    own = "/" + session.sender.lstrip(":").replace(".", "_") + "/"  # the program's request paths hold its name
    return sorted({m.args[2] for m in session.bus.calls("CreateSession", IMPL_REMOTE_DESKTOP)
                   if m.time > since and len(m.args) > 2 and own in m.args[0]})


def desktop_theme(session):
    """What shows that Qt loaded the desktop's own platform theme into the program: Plasma's
    (plasma-integration's plugin in the program's memory), or Qt's GNOME theme (it reads the portal's
    Settings, on Qt's own connection, not the program's portal connection)."""
    with open(f"/proc/{session.tavrel.popen.pid}/maps") as maps:
        plugins = {os.path.basename(line.split()[-1]) for line in maps if "platformthemes" in line}
    settings = [m for m in session.bus.messages() if m.kind == "method call" and m.sender != session.sender and
                (m.interface == "org.freedesktop.portal.Settings" or
                 (m.member == "AddMatch" and "org.freedesktop.portal.Settings" in m.text())) and
                session.desktop.owner_pid(m.sender) == session.tavrel.popen.pid]
    return sorted(plugins), len(settings)


@half(1)
def test_launchedFromTheMenu_withTheDesktopsTheme_namedF9BoundNothingAskedTwice(workdir):
    """As a person's session starts it: XDG_CURRENT_DESKTOP as the desktop sets it, so that Qt loads the
    desktop's own theme into the program (its theme and services use the session bus on Qt's connection),
    and started from the menu, in a unit named after the desktop entry. The program names itself on its
    own connection all the same, F9 is bound where the desktop binds it, and a second start (from the menu
    too) asks nothing again."""
    launcher = "gnome" if "gnome" in ARGS.desktop else "kde"
    session = Session(workdir, ARGS.desktop, TOOLS)
    try:
        session.start(launched_by=launcher)
        plugins, settings = desktop_theme(session)
        said = session.stderr()
        FIGURES.append(f"{ARGS.desktop}: launched from the menu with XDG_CURRENT_DESKTOP="
                       f"{session.desktop.current_desktop}: theme plugins {plugins}, {settings} Settings call(s) "
                       f"on Qt's connection; the backend was told the app id {backend_app_ids(session)}")
        check(NAME_REFUSED not in said, f"the portals did not take the program's name: {said!r}")
        if ARGS.desktop == "debian13-plasma6":
            check(any(p.startswith("KDEPlasmaPlatformTheme") for p in plugins), f"Plasma's theme not loaded: {plugins}")
        if ARGS.desktop == "debian13-gnome48":  # Qt 6.8's GNOME theme; Debian 12's Qt 6.4 asks no portal
            check(settings > 0, "Qt's GNOME theme asked nothing of the portal's Settings")
        check(backend_app_ids(session) == [desktop_session.APP_ID],
              f"the backend took the program for {backend_app_ids(session)}")
        if DESKTOP.binds_f9:
            tap_f9_at_the_compositor(session, running=True)
            session.tap_f9_until(running=False)
        if session.asks() == "once":
            second_start_asksNothing(session, launched_by=launcher)
        else:  # RemoteDesktop version 1 keeps no answer: such a desktop asks, or not, at every start alike
            FIGURES.append(f"{ARGS.desktop}: launched from the menu, the desktop asks "
                           f"{session.asks() or 'nothing'} (RemoteDesktop version 1 keeps no answer)")
    finally:
        session.stop()


F9_TAKEN = """[kwin]
Window Maximize=F9,Meta+PgUp,Maximize Window
"""


@half(1)
def test_f9TakenByAnotherShortcut_theShortcutHasNoKey_F9FromTheKeyMap_saidOnce(workdir):
    """Plasma 6.3 with F9 taken by another global shortcut (KWin's Maximize Window, set in the user's
    shortcut settings before the session starts): the desktop lists the program's shortcut with no key.
    The program says so once, and F9 works the X11 way, from XWayland's key map."""
    if ARGS.desktop != "debian13-plasma6":
        print(f"  ({ARGS.desktop}: the stand-in portal shows a shortcut with no key; Plasma 6.3 shows it for real)")
        return

    def take_f9(desktop):
        folder = desktop.env["XDG_CONFIG_HOME"]
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "kglobalshortcutsrc"), "w") as settings:
            settings.write(F9_TAKEN)

    session = Session(workdir, ARGS.desktop, TOOLS, prepare=take_f9)
    try:
        session.start()
        wait_for(lambda: "with no key" in session.stderr(), 15, "the program to say its shortcut has no key")
        recorder = session.x_recorder()
        session.configure(preset_keys=("Home",))  # Very Slow: the run's clicks play no part
        session.point_at(recorder, "bottom-right")  # XWayland's window has the keyboard
        taps = session.tap_f9_until(running=True, key_map=True)
        session.tap_f9_until(running=False, key_map=True)
        lines = [line for line in session.stderr().splitlines() if "shortcut to start and stop" in line]
        FIGURES.append(f"{ARGS.desktop}: F9 taken by KWin's Maximize Window: the program said {lines}; F9 from the "
                       f"key map started the run after {taps} tap(s)")
        check(len(lines) == 1, f"the program said it {len(lines)} times: {lines}")
    finally:
        session.stop()


def main():
    global ARGS, TOOLS, DESKTOP
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--desktop", required=True, choices=sorted(desktops.WAYLAND))
    for tool in ("tavrel", "xrecorder", "wlrecorder"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("--half", type=int, choices=(0, 1), help="run only the rows of this half")
    parser.add_argument("tests", nargs="*", help="run only the tests whose names contain one of these")
    ARGS = parser.parse_args()
    DESKTOP = desktops.WAYLAND[ARGS.desktop]
    TOOLS = Tools(ARGS.tavrel, ARGS.xrecorder, ARGS.wlrecorder)
    tests = xsession.tests_of(globals())
    unplaced = [name for name, _ in tests if name not in HALVES]
    if unplaced:
        print(f"FAIL: rows in no half, which ctest would never run: {unplaced}")
        return 1
    if ARGS.half is not None:
        tests = [(name, test) for name, test in tests if HALVES[name] == ARGS.half]
    return xsession.run_tests(tests, FIGURES, f"tavrel-{ARGS.desktop}-", ARGS.tests, needs_window_manager=False)


if __name__ == "__main__":
    sys.exit(main())
