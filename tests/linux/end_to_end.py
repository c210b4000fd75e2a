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
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import traceback

# Client sizes in pixels from the form data, at 15 twips to a pixel.
COLLAPSED_CLIENT_HEIGHT = (2835 - 375 - 45) // 15
EXPANDED_CLIENT_HEIGHT = (7455 - 375 - 45) // 15
# Centres of controls in the main window's client area, in pixels (Left/Top/Width/Height from the
# form data, frames added in).
MORE_LABEL = ((4875 + 525 // 2) // 15, (2160 + 210 // 2) // 15)
PRESET_LIST = ((120 + 1080 + 1455 // 2) // 15, (120 + 360 + 315 // 2) // 15)
BUTTON_LIST = ((2880 + 1080 + 1335 // 2) // 15, (2400 + 360 + 315 // 2) // 15)
ACTION_LIST = ((2880 + 1080 + 1335 // 2) // 15, (2400 + 840 + 315 // 2) // 15)

ARGS = None
FIGURES = []


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def x(*command, timeout=5):
    """Runs an X tool and returns its standard output ("" when it fails)."""
    result = subprocess.run(command, capture_output=True, text=True, timeout=timeout, check=False)
    return result.stdout


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


def geometry(window):
    info = x("xwininfo", "-id", window)
    found = {key: re.search(pattern, info) for key, pattern in {
        "x": r"Absolute upper-left X:\s+(-?\d+)", "y": r"Absolute upper-left Y:\s+(-?\d+)",
        "width": r"Width:\s+(\d+)", "height": r"Height:\s+(\d+)", "map": r"Map State:\s+(\w+)"}.items()}
    if not all(found.values()):
        return None
    return {key: (m.group(1) if key == "map" else int(m.group(1))) for key, m in found.items()}


def wm_state(window):
    """('Normal' | 'Iconic' | None, the _NET_WM_STATE atoms)."""
    props = x("xprop", "-id", window, "WM_STATE", "_NET_WM_STATE")
    state = re.search(r"window state: (\w+)", props)
    atoms = re.search(r"_NET_WM_STATE\(ATOM\) = (.*)", props)
    return (state.group(1) if state else None, set(atoms.group(1).split(", ")) if atoms else set())


class Process:
    """A process started here and ended by its id, however the test ends."""

    def __init__(self, command, env=None):
        self.popen = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      text=True)

    def running(self):
        return self.popen.poll() is None

    def stop(self):
        if self.running():
            self.popen.terminate()
            try:
                self.popen.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait(timeout=5)
        self.popen.communicate(timeout=5)


class Recorder(Process):
    def __init__(self, workdir):
        self.log = os.path.join(workdir, "buttons.log")
        super().__init__([ARGS.xrecorder, "--geometry", "400x300+700+150", "--out", self.log])
        self.window = wait_for(self._ready, 5, "the recording window")

    def _ready(self):
        if os.path.exists(self.log):
            with open(self.log) as log:
                match = re.search(r"ready (0x[0-9a-f]+)", log.read())
                return match.group(1) if match else None
        return None

    def point_into(self):
        x("xdotool", "mousemove", "--window", self.window, "200", "150")

    def events(self):
        """[(kind, button, server ms)]"""
        with open(self.log) as log:
            return [(kind, int(button), int(ms)) for kind, button, ms in
                    re.findall(r"^(press|release) (\d+) (\d+)$", log.read(), re.MULTILINE)]


class Tavrel(Process):
    def __init__(self):
        started = time.monotonic()
        super().__init__([ARGS.tavrel])
        self.main = wait_for(lambda: self._window("Tavrel", mapped=True), 10, "the main window")
        FIGURES.append(f"start-up to the main window on screen: {1000 * (time.monotonic() - started):.0f} ms")

    def indicator(self):
        """The indicator while it is on screen, else None (Qt makes its native window anew when it
        first shows it, so it is looked up each time)."""
        return self._window("working", mapped=True)

    def _window(self, name, mapped=False):
        for window in x("xdotool", "search", "--name", f"^{name}$").split():
            props = x("xprop", "-id", window, "WM_CLASS", "_NET_WM_PID")
            if '"tavrel"' not in props or f"= {self.popen.pid}" not in props:
                continue  # Qt's leader window, or another program's
            if not mapped or (geometry(window) or {}).get("map") == "IsViewable":
                return window
        return None

    def running_clicks(self):
        """Whether the window system shows a click run: the main window iconified, the indicator up."""
        state, _ = wm_state(self.main)
        return state == "Iconic" and self.indicator() is not None

    def idle(self):
        state, _ = wm_state(self.main)
        return state == "Normal" and self.indicator() is None

    def tap_f9_until(self, running):
        """F9 held for less than one poll period, again until the program shows the wanted state: a
        tap between two polls is not seen, and a shorter tap is never seen twice."""
        wanted = self.running_clicks if running else self.idle
        for _ in range(10):
            if wanted():
                return
            x("xdotool", "keydown", "F9")
            time.sleep(0.06)
            x("xdotool", "keyup", "F9")
            try:
                wait_for(wanted, 0.6, "the toggle")
                return
            except TestFailure:
                pass
        raise TestFailure("F9 did not " + ("start" if running else "stop") + " the click run")

    def click_at(self, point):
        x("xdotool", "mousemove", "--window", self.main, str(point[0]), str(point[1]), "click", "1")

    def pick(self, point, *keys):
        """Opens a list with a click and picks with the keyboard, as a person might."""
        self.click_at(point)
        time.sleep(0.4)
        x("xdotool", "key", *keys)
        time.sleep(0.3)


def presses(events, button):
    pairs = []
    for i, (kind, b, ms) in enumerate(events):
        if kind == "press":
            check(b == button, f"a press of button {b} where only button {button} was expected")
            check(i + 1 < len(events) and events[i + 1][:2] == ("release", b),
                  f"the press at {ms} ms is not followed by its release")
            pairs.append(ms)
    return pairs


# --- the tests -------------------------------------------------------------------------------------

def test_f9_startsRun_leftClicksLandAtPointer_f9StopsIt(workdir):
    recorder = Recorder(workdir)
    tavrel = Tavrel()
    try:
        recorder.point_into()
        tavrel.tap_f9_until(running=True)
        state, atoms = wm_state(tavrel.main)
        check(state == "Iconic" and "_NET_WM_STATE_HIDDEN" in atoms, f"main window not iconified: {state} {atoms}")
        indicator = geometry(tavrel.indicator())
        check(indicator and (indicator["x"], indicator["y"], indicator["width"], indicator["height"]) == (0, 0, 20, 20),
              f"indicator not 20x20 at (0,0): {indicator}")
        check("_NET_WM_STATE_ABOVE" in wm_state(tavrel.indicator())[1], "indicator not above other windows")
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
    recorder = Recorder(workdir)
    tavrel = Tavrel()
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
    tavrel = Tavrel()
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
    recorder = Recorder(workdir)
    tavrel = Tavrel()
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
    ARGS = parser.parse_args()
    if not os.environ.get("DISPLAY") or "window id" not in x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
        print("SKIPPED: no X display with a window manager (ctest runs this under tools/with-xvfb.sh)")
        return 0
    tests = [(name, test) for name, test in globals().items() if name.startswith("test_")]
    passed = failed = 0
    for name, test in tests:
        workdir = tempfile.mkdtemp(prefix="tavrel-e2e-")
        started = time.monotonic()
        try:
            test(workdir)
            passed += 1
            print(f"[ OK ] {name} ({time.monotonic() - started:.1f} s)", flush=True)
        except Exception:  # a failed test is reported and the next one runs
            failed += 1
            print(f"[FAIL] {name}\n{traceback.format_exc()}", flush=True)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)
    for figure in FIGURES:
        print(f"figure: {figure}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
