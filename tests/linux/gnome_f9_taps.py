#!/usr/bin/python3
"""Short F9 taps during a Very Fast run on GNOME 43 (Mutter headless with XWayland and
xdg-desktop-portal-gnome), the clicks through the remote-desktop portal and, for comparison, the X11 way
(XTest on XWayland), each on a desktop of its own (tests/linux/desktop_session.py).

A tap counts when the run visibly changed after it, as the window manager and the clicked window show
it: the main window went from iconified to normal or back, and the clicks in the recording window
stopped or resumed. F9 is polled every 100 ms with no edge detection, so a tap of 80 ms falls between
two polls about one time in five (each tap at a random phase of the poll): the floor asserted leaves
room for that, and the figures are printed.

The taps come at the compositor (Mutter's own remote-desktop API), as a person's key would. GNOME 43 has
no shortcut portal, so the program reads F9 from XWayland's key map, which sees the key while an
XWayland window has the keyboard. Runs under the system's Python. Usage:
    gnome_f9_taps.py --tavrel T --xrecorder R [TEST...]
"""
import argparse
import sys
import time

import compositor_input
import xsession
from desktop_session import Session, Tools
from xsession import TestFailure, check, wait_for, wm_state

ARGS = TOOLS = None
FIGURES = []
TAPS = 12
TAP_MS = 80
FLOOR = 6  # of 12: each tap is seen about four times in five


def iconic(session):
    return wm_state(session.tavrel.main)[0] == "Iconic"


def clicking(recorder, span=0.3):
    """Whether clicks keep arriving (Very Fast: ten a second)."""
    before = len(recorder.events())
    time.sleep(span)
    return len(recorder.events()) > before


def after_a_tap(session, recorder, was_iconic, was_clicking, settle=1.5):
    """(iconic, clicking) once both changed, or as they are when the settle time is over: a tap that was
    not seen, or a window the window manager kept where it was."""
    deadline = time.monotonic() + settle
    while True:
        now_iconic, now_clicking = iconic(session), clicking(recorder)
        if (now_iconic != was_iconic and now_clicking != was_clicking) or time.monotonic() > deadline:
            return now_iconic, now_clicking


def start_run(session, recorder):
    """Taps until the run clicks and its window is down. A key the compositor passes on late is held
    longer than the tap, and two polls may see it: the run starts and stops again, and it takes another
    tap."""
    for _ in range(10):
        xsession.at_a_random_phase_of_the_f9_poll()
        session.hands.tap(compositor_input.KEY_F9, TAP_MS)
        try:
            wait_for(lambda: clicking(recorder), 1.5, "the run's clicks")
            wait_for(lambda: iconic(session), 3, "the main window minimised")
            return
        except TestFailure:
            pass
    raise TestFailure("F9 at the compositor did not start a run")


def tap_through_a_run(session, path):
    """A Very Fast run started, then TAPS short taps; returns (taps after which the clicks stopped or
    resumed, taps after which the window flipped as well)."""
    session.configure(preset_keys=("End",))  # Very Fast
    recorder = session.x_recorder()
    session.point_at(recorder, "bottom-right")
    start_run(session, recorder)
    toggled = flipped = 0
    was_iconic, was_clicking = True, True
    for _ in range(TAPS):
        xsession.at_a_random_phase_of_the_f9_poll()
        session.hands.tap(compositor_input.KEY_F9, TAP_MS)
        now_iconic, now_clicking = after_a_tap(session, recorder, was_iconic, was_clicking)
        if now_clicking != was_clicking:
            toggled += 1
            flipped += now_iconic != was_iconic
        was_iconic, was_clicking = now_iconic, now_clicking
    FIGURES.append(f"{path}: {TAP_MS} ms taps during a Very Fast run: {toggled} of {TAPS} toggled the clicks, "
                   f"{flipped} of {TAPS} also minimised or restored the main window")
    return toggled, flipped


def test_veryFastThroughThePortal_eachTapSeenStopsAndRestores(workdir):
    """The portal's clicks reach Mutter as the user's own input: they make its last user time newer than
    any time the program has seen, and a restore stamped with an old time is refused."""
    session = Session(workdir, "gnome", TOOLS)
    try:
        session.start()
        started = time.time()
        toggled, flipped = tap_through_a_run(session, "GNOME, portal clicks")
        check(session.program_buttons(started), "no click went through the portal")
        check(flipped >= FLOOR, f"only {flipped} of {TAPS} taps stopped or started the run with the window "
                                f"following ({toggled} toggled the clicks)")
    finally:
        session.stop()


def test_veryFastTheX11Way_eachTapSeenStopsAndRestores(workdir):
    session = Session(workdir, "gnome", TOOLS)
    try:
        session.start(portals=False)  # XTest clicks, which never pass through Mutter
        toggled, flipped = tap_through_a_run(session, "GNOME, X11 clicks")
        check(flipped >= FLOOR, f"only {flipped} of {TAPS} taps stopped or started the run with the window "
                                f"following ({toggled} toggled the clicks)")
    finally:
        session.stop()


def main():
    global ARGS, TOOLS
    parser = argparse.ArgumentParser(description=__doc__)
    for tool in ("tavrel", "xrecorder"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("tests", nargs="*", help="run only the tests whose names contain one of these")
    ARGS = parser.parse_args()
    TOOLS = Tools(ARGS.tavrel, ARGS.xrecorder, None)
    return xsession.run_tests(xsession.tests_of(globals()), FIGURES, "tavrel-gnome-taps-", ARGS.tests,
                              needs_window_manager=False)


if __name__ == "__main__":
    sys.exit(main())
