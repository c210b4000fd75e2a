"""The real Tavrel program and the X tools around it, as the end-to-end scripts drive them: X queries
through the standard X utilities, bounded waits, processes ended by their own id, the recording window
that logs every button event, and the program's windows as the window system sees them.
"""
import os
import random
import re
import shutil
import subprocess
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
TIME_LIMIT_BOX = ((120 + 600 + 735 // 2) // 15, (2400 + 1080 + 285 // 2) // 15)
CLICK_LIMIT_BOX = ((120 + 600 + 735 // 2) // 15, (2400 + 1440 + 285 // 2) // 15)
COUNTDOWN_BUTTON = ((120 + 3840 + 1335 // 2) // 15, (4680 + 1560 + 375 // 2) // 15)
# The countdown's status line, as an area (left, top, width, height) of the client area in pixels.
COUNTDOWN_STATUS = ((120 + 240) // 15, (4680 + 1440) // 15, 3495 // 15, 480 // 15)

class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def x(*command, timeout=5):
    """Runs an X tool and returns its standard output ("" when it fails)."""
    result = subprocess.run(command, capture_output=True, text=True, timeout=timeout, check=False)
    return result.stdout


def wait_for(predicate, timeout, what, step=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(step)


F9_POLL_S = 0.1  # the program reads F9 every 100 ms, on a grid of its own that does not drift


def at_a_random_phase_of_the_f9_poll():
    """Waits a random part of the poll period before a tap shorter than it. Whether such a tap is seen
    depends on where it falls between two polls; a test's own loop can be as regular as the program's
    grid (on a quiet machine one tapped every 1.600 s, and every tap fell between the same two polls),
    so without this the chances the tests count on would not hold."""
    time.sleep(random.uniform(0, F9_POLL_S))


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

    def __init__(self, command, env=None, output=None):
        """Its output is kept in memory, or written to the output file when one is named (a long or
        talkative run would fill a pipe nobody reads)."""
        self.output = open(output, "w") if output else None
        sink = self.output or subprocess.PIPE
        self.popen = subprocess.Popen(command, env=env, stdout=sink, stderr=sink, text=True)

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
        if self.output:
            self.output.close()



def watch_main_window(tavrel, workdir, name):
    """xprop -spy writes each change of the main window's state as it happens, line by line: one per
    toggle. Returns the watching process and its log."""
    out = os.path.join(workdir, name)
    return Process(["stdbuf", "-oL", "xprop", "-spy", "-id", tavrel.main, "WM_STATE"], output=out), out


def state_changes(spy_log):
    """How often the main window's state changed, in the log of watch_main_window."""
    with open(spy_log) as log:
        states = [line.split(":")[-1].strip() for line in log if "window state" in line]
    return sum(1 for a, b in zip(states, states[1:]) if a != b)


class Recorder(Process):
    def __init__(self, xrecorder, workdir, geometry="400x300+700+150", env=None):
        self.log = os.path.join(workdir, "buttons.log")
        super().__init__([xrecorder, "--geometry", geometry, "--out", self.log], env=env)
        try:
            self.window = wait_for(self._ready, 5, "the recording window")
        except TestFailure:
            self.stop()
            raise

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
    def __init__(self, tavrel, prefix=(), start_timeout=10, env=None, output=None):
        """The program, started under the prefix command when there is one (valgrind runs it in the
        same process)."""
        started = time.monotonic()
        super().__init__([*prefix, tavrel], env=env, output=output)
        self.main = wait_for(lambda: self._window("Tavrel", mapped=True), start_timeout, "the main window")
        self.startup_ms = 1000 * (time.monotonic() - started)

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

    def tap_f9_until(self, running, settle=0.6):
        """F9 held for less than one poll period, again until the program shows the wanted state: a
        tap between two polls is not seen, and a shorter tap is never seen twice. A slow program (under
        valgrind) needs a longer settle time before the next tap, or the next tap undoes the first."""
        wanted = self.running_clicks if running else self.idle
        for _ in range(10):
            if wanted():
                return
            x("xdotool", "keydown", "F9")
            time.sleep(0.06)
            x("xdotool", "keyup", "F9")
            try:
                wait_for(wanted, settle, "the toggle")
                return
            except TestFailure:
                pass
        raise TestFailure("F9 did not " + ("start" if running else "stop") + " the click run")

    def click_at(self, point):
        x("xdotool", "mousemove", "--window", self.main, str(point[0]), str(point[1]), "click", "1")

    def pick(self, point, *keys, settle=0.4):
        """Opens a list with a click and picks with the keyboard, as a person might."""
        self.click_at(point)
        time.sleep(settle)
        x("xdotool", "key", *keys)
        time.sleep(settle)

    def type_into(self, point, text, settle=0.3):
        """Clicks into a box, selects its whole text and types the new one over it."""
        self.click_at(point)
        time.sleep(settle)
        x("xdotool", "key", "ctrl+a")
        x("xdotool", "type", "--delay", "0", "--", text)
        time.sleep(settle)

    def picture_of(self, area):
        """The raw pixels of an area of the main window (left, top, width, height in pixels)."""
        left, top, width, height = area
        return subprocess.run(["import", "-window", self.main, "-crop", f"{width}x{height}+{left}+{top}",
                               "rgb:-"], capture_output=True, timeout=30, check=False).stdout

    def rss_kib(self):
        """The resident set of the process now, in KiB (VmRSS), or None once it has ended."""
        try:
            with open(f"/proc/{self.popen.pid}/status") as status:
                return int(re.search(r"^VmRSS:\s+(\d+) kB", status.read(), re.MULTILINE).group(1))
        except (OSError, AttributeError):
            return None


def presses(events, button):
    pairs = []
    for i, (kind, b, ms) in enumerate(events):
        if kind == "press":
            check(b == button, f"a press of button {b} where only button {button} was expected")
            check(i + 1 < len(events) and events[i + 1][:2] == ("release", b),
                  f"the press at {ms} ms is not followed by its release")
            pairs.append(ms)
    return pairs


def window_manager_running():
    """Whether the display in DISPLAY has a window manager (the tests rely on one)."""
    return bool(os.environ.get("DISPLAY")) and "window id" in x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")


def run_tests(tests, figures, prefix, only=(), needs_window_manager=True):
    """Runs each (name, test) in a fresh folder of its own, reports each as it ends and the figures at
    the end; a failed test is reported and the next one runs. Returns the exit status."""
    if needs_window_manager and not window_manager_running():
        print("SKIPPED: no X display with a window manager (ctest runs this under tools/with-xvfb.sh)")
        return 0
    chosen = [(name, test) for name, test in tests if not only or any(part in name for part in only)]
    # A name that selects nothing is a mistake in the command, not a pass.
    unmatched = [part for part in only if not any(part in name for name, _ in tests)]
    if unmatched:
        print(f"FAIL: no test's name holds {unmatched}")
        return 1
    passed = failed = 0
    began = time.monotonic()
    for name, test in chosen:
        workdir = tempfile.mkdtemp(prefix=prefix)
        started = time.monotonic()
        try:
            test(workdir)
            passed += 1
            print(f"[ OK ] {name} ({time.monotonic() - started:.1f} s)", flush=True)
            shutil.rmtree(workdir, ignore_errors=True)
        except Exception:  # a failed test is reported, its folder kept for a look, and the next one runs
            failed += 1
            print(f"[FAIL] {name} ({time.monotonic() - started:.1f} s), its files in {workdir}\n"
                  f"{traceback.format_exc()}", flush=True)
    for figure in figures:
        print(f"figure: {figure}")
    print(f"{passed} passed, {failed} failed in {time.monotonic() - began:.1f} s")
    return 1 if failed else 0


def tests_of(namespace):
    """The test functions of a module, in the order they are written."""
    return [(name, test) for name, test in namespace.items() if name.startswith("test_")]
