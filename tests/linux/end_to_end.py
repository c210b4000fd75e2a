#!/usr/bin/env python3
"""End-to-end tests of the real Tavrel program on X, as the window system and a clicked window see it.

Runs on the display in DISPLAY with a window manager (ctest starts Xvfb and openbox through
tools/with-xvfb.sh). The program's clicks land in xrecorder, a small X client that logs every button
event with the server's time. Every wait is bounded and every process started here is ended by its id.
No test lets a shutdown countdown reach its end.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

from xsession import (COLLAPSED_CLIENT_HEIGHT, EXPANDED_CLIENT_HEIGHT, MORE_LABEL, PRESET_LIST, BUTTON_LIST,
                      ACTION_LIST, TestFailure, check, x, wait_for, geometry, wm_state, Process, presses)
import xsession

ARGS = None
FIGURES = []


def recorder_in(workdir):
    return xsession.Recorder(ARGS.xrecorder, workdir)


def start_tavrel():
    tavrel = xsession.Tavrel(ARGS.tavrel)
    FIGURES.append(f"start-up to the main window on screen: {tavrel.startup_ms:.0f} ms")
    return tavrel


# --- the tests -------------------------------------------------------------------------------------

def test_f9_startsRun_leftClicksLandAtPointer_f9StopsIt(workdir):
    recorder = recorder_in(workdir)
    tavrel = start_tavrel()
    try:
        recorder.point_into()
        tavrel.tap_f9_until(running=True)
        state, atoms = wm_state(tavrel.main)
        check(state == "Iconic" and "_NET_WM_STATE_HIDDEN" in atoms, f"main window not iconified: {state} {atoms}")
        indicator = geometry(tavrel.indicator())
        check(indicator and (indicator["x"], indicator["y"], indicator["width"], indicator["height"]) == (0, 0, 20, 20),
              f"indicator not 20x20 at (0,0): {indicator}")
        # Left alone by the window manager, so that none minimises or tiles it (tests/linux/window_managers.py
        # checks its place above other windows on each window manager).
        check("Override Redirect State: yes" in x("xwininfo", "-all", "-id", tavrel.indicator()),
              "the indicator is a window the window manager manages")
        time.sleep(4.3)
        tavrel.tap_f9_until(running=False)
        check("_NET_WM_STATE_ABOVE" in wm_state(tavrel.main)[1], "main window not above after the restore")
        clicks = presses(recorder.events(), 1)
        check(3 <= len(clicks) <= 6, f"{len(clicks)} left clicks in about 4.3 s, at one a second")
        gaps = [b - a for a, b in zip(clicks, clicks[1:])]
        check(all(700 <= gap <= 1500 for gap in gaps), f"gaps between clicks: {gaps} ms")
        FIGURES.append(f"Normal preset: {len(clicks)} clicks, gaps {gaps} ms "
                       f"(mean {statistics.mean(gaps):.1f}, spread {max(gaps) - min(gaps)} ms)")
        after = len(recorder.events())
        time.sleep(1.5)
        check(len(recorder.events()) == after, "clicks went on after F9 stopped the run")
    finally:
        tavrel.stop()
        recorder.stop()


def test_veryFastRightDouble_pairsWithPauseTenActionsASecond(workdir):
    recorder = recorder_in(workdir)
    tavrel = start_tavrel()
    try:
        tavrel.click_at(MORE_LABEL)
        wait_for(lambda: geometry(tavrel.main)["height"] == EXPANDED_CLIENT_HEIGHT, 3, "the expanded height")
        tavrel.pick(PRESET_LIST, "End", "Return")
        tavrel.pick(BUTTON_LIST, "Down", "Return")
        tavrel.pick(ACTION_LIST, "End", "Return")
        recorder.point_into()
        tavrel.tap_f9_until(running=True)
        time.sleep(3)
        tavrel.tap_f9_until(running=False)
        pairs = presses(recorder.events(), 3)
        check(len(pairs) >= 20, f"only {len(pairs)} right press/release pairs in about 3 s")
        span = (pairs[-1] - pairs[0]) / 1000
        actions_per_second = len(pairs) / 2 / span
        # Each action is two pairs 100 ms apart; the next action follows straight after its second pair.
        gaps = sorted(b - a for a, b in zip(pairs, pairs[1:]))
        pauses = gaps[len(gaps) // 2:]
        check(5 <= actions_per_second <= 12, f"{actions_per_second:.1f} actions a second")
        check(80 <= statistics.median(pauses) <= 200, f"pauses between pairs: {pauses}")
        FIGURES.append(f"Very Fast right double: {actions_per_second:.2f} actions/s, pause between the pairs "
                       f"median {statistics.median(pauses)} ms (min {min(pauses)}, max {max(pauses)})")
    finally:
        tavrel.stop()
        recorder.stop()


def test_moreAndLess_switchTheWindowHeight(workdir):
    tavrel = start_tavrel()
    try:
        check(geometry(tavrel.main)["height"] == COLLAPSED_CLIENT_HEIGHT, f"collapsed: {geometry(tavrel.main)}")
        check("_NET_WM_STATE_ABOVE" in wm_state(tavrel.main)[1], "main window not above other windows")
        tavrel.click_at(MORE_LABEL)
        wait_for(lambda: geometry(tavrel.main)["height"] == EXPANDED_CLIENT_HEIGHT, 3, "the expanded height")
        time.sleep(0.3)
        os.makedirs(ARGS.screenshots, exist_ok=True)
        shot = os.path.join(ARGS.screenshots, "tavrel-linux-expanded.png")
        subprocess.run(["import", "-window", "root", "-crop", _frame_crop(tavrel.main), shot],
                       capture_output=True, timeout=20, check=False)
        tavrel.click_at(MORE_LABEL)
        wait_for(lambda: geometry(tavrel.main)["height"] == COLLAPSED_CLIENT_HEIGHT, 3, "the collapsed height")
    finally:
        tavrel.stop()


def _frame_crop(window):
    """The window with its title bar and border, as a crop of the screen."""
    g = geometry(window)
    extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)", x("xprop", "-id", window, "_NET_FRAME_EXTENTS"))
    left, right, top, bottom = (int(v) for v in extents.groups()) if extents else (0, 0, 0, 0)
    return f"{g['width'] + left + right}x{g['height'] + top + bottom}+{g['x'] - left}+{g['y'] - top}"


def test_closeDuringRun_noClickAfterAndProgramEnds(workdir):
    recorder = recorder_in(workdir)
    tavrel = start_tavrel()
    try:
        recorder.point_into()
        tavrel.tap_f9_until(running=True)
        wait_for(lambda: presses(recorder.events(), 1), 3, "the first click")
        x(ARGS.xclose, tavrel.main)
        wait_for(lambda: not tavrel.running(), 5, "the program to end")
        check(tavrel.popen.returncode == 0, f"exit status {tavrel.popen.returncode}")
        count = len(recorder.events())
        time.sleep(1.5)
        check(len(recorder.events()) == count, "a click came after the window was closed")
    finally:
        tavrel.stop()
        recorder.stop()


def tap_f9_until_all(programs, running):
    """F9 held for less than one poll period, again until every program shows the wanted state. Each
    program polls the key on its own grid, so one tap may reach some of them only; the taps go on
    until all agree. Returns the number of taps."""
    def wanted():
        return all(p.running_clicks() if running else p.idle() for p in programs)
    for tap in range(1, 21):
        if wanted():
            return tap - 1
        xsession.at_a_random_phase_of_the_f9_poll()
        x("xdotool", "keydown", "F9", "sleep", "0.08", "keyup", "F9")
        try:
            wait_for(wanted, 0.8, "every program to toggle")
            return tap
        except TestFailure:
            pass
    raise TestFailure("F9 did not bring every program to the same state")


def test_twoInstances_f9TogglesBoth_eachOnItsOwnSchedule_closingOneLeavesTheOther(workdir):
    recorder = recorder_in(workdir)
    fast = start_tavrel()
    normal = None
    try:
        # The first program clicks the right button twice a second; the second keeps its defaults (the
        # left button once a second).
        fast.click_at(MORE_LABEL)
        wait_for(lambda: geometry(fast.main)["height"] == EXPANDED_CLIENT_HEIGHT, 3, "the expanded height")
        fast.pick(PRESET_LIST, "Down", "Return")
        fast.pick(BUTTON_LIST, "Down", "Return")
        normal = start_tavrel()
        recorder.point_into()
        taps = tap_f9_until_all([fast, normal], running=True)
        started = len(recorder.events())
        time.sleep(4)
        events = recorder.events()[started:]
        left, right = presses([e for e in events if e[1] == 1], 1), presses([e for e in events if e[1] == 3], 3)
        left_gaps = [b - a for a, b in zip(left, left[1:])]
        right_gaps = [b - a for a, b in zip(right, right[1:])]
        check(3 <= len(left) <= 6 and all(700 <= g <= 1500 for g in left_gaps),
              f"the second program's left clicks: {len(left)}, gaps {left_gaps} ms")
        check(6 <= len(right) <= 10 and all(300 <= g <= 800 for g in right_gaps),
              f"the first program's right clicks: {len(right)}, gaps {right_gaps} ms")
        FIGURES.append(f"two programs side by side: F9 toggled both after {taps} tap(s); left every "
                       f"{statistics.median(left_gaps)} ms, right every {statistics.median(right_gaps)} ms (medians)")

        x(ARGS.xclose, normal.main)
        wait_for(lambda: not normal.running(), 5, "the second program to end")
        check(normal.popen.returncode == 0, f"exit status {normal.popen.returncode}")
        closed = len(recorder.events())
        time.sleep(2)
        after = recorder.events()[closed:]
        check(not [e for e in after if e[1] == 1], "a left click came after its program was closed")
        check(len(presses(after, 3)) >= 2, "the first program stopped clicking when the second was closed")
        check(fast.running() and fast.running_clicks(), "the first program's run did not go on")
        fast.tap_f9_until(running=False)
        check(fast.running(), "the first program ended")
    finally:
        if normal:
            normal.stop()
        fast.stop()
        recorder.stop()


def test_xServerGoesAway_programEndsWithoutCrash(workdir):
    display_file = os.path.join(workdir, "display")
    with open(display_file, "w") as out:
        server = subprocess.Popen(["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", "800x600x24",
                                   "-nolisten", "tcp"], pass_fds=(out.fileno(),), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
    program = None
    try:
        number = wait_for(lambda: open(display_file).read().strip(), 5, "the second X server")
        program = Process([ARGS.tavrel], env=dict(os.environ, DISPLAY=f":{number}"))
        time.sleep(1.5)
        check(program.running(), "the program did not start on the second server")
        server.terminate()
        server.wait(timeout=5)
        wait_for(lambda: not program.running(), 5, "the program to end with its server")
        code = program.popen.returncode
        check(code >= 0, f"the program died of signal {-code}")
    finally:
        if program:
            program.stop()
        if server.poll() is None:
            server.kill()
            server.wait(timeout=5)


def test_noDisplay_saysSoAndFails(workdir):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = subprocess.run([ARGS.tavrel], env=env, capture_output=True, text=True, timeout=10, check=False)
    check(result.returncode != 0, "the program succeeded without a display")
    check(result.stderr.strip() == "tavrel: no X display available (DISPLAY is not set or cannot be opened)",
          f"it said: {result.stderr!r}")


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    for tool in ("tavrel", "xrecorder", "xclose"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("tests", nargs="*", help="run only the tests whose names contain one of these")
    ARGS = parser.parse_args()
    return xsession.run_tests(xsession.tests_of(globals()), FIGURES, "tavrel-e2e-", ARGS.tests)


if __name__ == "__main__":
    sys.exit(main())
