"""The real Tavrel program on a real Wayland desktop, as the real-desktop tests drive it: the desktop
started in a folder of its own (desktops.py), dbus-monitor on its bus (bus_log.py), the test's own input
at the compositor (compositor_input.py), the recording windows, and the program, all ended in reverse
order by their process ids. GNOME's questions are answered through its accessibility bus
(portal_dialog.py). Runs under the system's Python (python3-dbus, python3-gi, python3-pyatspi).
"""
import os
import subprocess
import sys
import time

import bus_log
import compositor_input
import desktops
import launch_unit
import xsession
from xsession import (ACTION_LIST, BUTTON_LIST, CLICK_LIMIT_BOX, EXPANDED_CLIENT_HEIGHT, MORE_LABEL, PRESET_LIST, TIME_LIMIT_BOX,
                      TestFailure, geometry, wait_for)

HERE = os.path.dirname(os.path.abspath(__file__))
IMPL_REMOTE_DESKTOP = "org.freedesktop.impl.portal.RemoteDesktop"
APP_ID = "org.tavrel.Tavrel"
PACKAGED_ENTRY = os.path.join(HERE, "..", "..", "packaging", "linux", f"{APP_ID}.desktop")


class Tools:
    """Where the programs under test are."""

    def __init__(self, tavrel, xrecorder, wlrecorder):
        self.tavrel, self.xrecorder, self.wlrecorder = tavrel, xrecorder, wlrecorder


class Session:
    """One desktop with the program on it: the bus log, the test's input, the recording windows, the
    program; all ended in reverse order, the desktop last."""

    def __init__(self, workdir, kind, tools, prepare=None):
        """prepare: called with the desktop before it starts (its user's settings, say)."""
        self.workdir, self.tools = workdir, tools
        self.desktop = desktops.WAYLAND[kind](workdir)
        self.closers = []
        self.tavrel = None
        self.named_by_launch = False
        try:
            if prepare:
                prepare(self.desktop)
            self.desktop.start()
            os.environ.update({k: self.desktop.env[k] for k in ("DISPLAY", "XAUTHORITY") if k in self.desktop.env})
            self.bus = bus_log.BusLog(self.desktop.bus_address, os.path.join(workdir, "bus.log"))
            self.closers.append(self.bus.stop)
            self.hands = self._new_hands()
            self.closers.append(lambda: self.hands.close())
        except BaseException:
            self.stop()
            raise

    def _new_hands(self):
        return compositor_input.for_desktop(self.desktop, lambda: subprocess.Popen(
            [sys.executable, os.path.join(HERE, "portal_dialog.py"), self.desktop.question or "", "share",
             "--timeout", "40"], env=self.desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def renew_hands(self):
        """The test's hands anew, where they went with the portal's frontend (KDE's are a session of the
        portal's own)."""
        if self.desktop.hands != "mutter":
            try:
                self.hands.close()
            except Exception:  # the portal that held them is gone
                pass
            self.hands = self._new_hands()

    def x_recorder(self):
        """xrecorder on XWayland, in the bottom-right corner, where the pointer can be sent exactly."""
        d = self.desktop
        recorder = xsession.Recorder(self.tools.xrecorder, self.workdir, f"400x300+{d.width - 400}+{d.height - 300}")
        self.closers.append(recorder.stop)
        return recorder

    def wayland_recorder(self, maximized=False):
        recorder = WaylandRecorder(self.tools.wlrecorder, self.desktop, self.workdir, maximized)
        self.closers.append(recorder.stop)
        return recorder

    def point_at(self, recorder, corner):
        """The compositor's pointer into the recording window, shown by a click of the test's own."""
        before = len(recorder.events())
        for _ in range(5):
            self.hands.move_to_corner(corner)
            time.sleep(0.2)
            self.hands.click()
            try:
                wait_for(lambda: len(recorder.events()) >= before + 2, 2, "the test's own press and release")
                return
            except TestFailure:
                pass
        raise TestFailure(f"the test's own clicks in the {corner} corner did not reach {type(recorder).__name__}")

    def start(self, grant=True, portals=True, launched_by=None, **user_env):
        """The program, once the desktop has granted its remote-desktop session (GNOME asks first); or,
        without portals, as on an X11 session inside this one (XWayland, XTest clicks, the key map).
        launched_by: "gnome" or "kde" to start it as that desktop's menu does, in a unit named after its
        desktop entry (launch_unit.py). user_env: variables the user's session sets for every program."""
        env = dict(self.desktop.program_env(), **user_env)
        self.shortcuts_asked = False
        self.named_by_launch = bool(launched_by)
        install_desktop_entry(self.desktop, self.tools.tavrel)
        if not portals:
            env.pop("WAYLAND_DISPLAY", None)
        launcher = []
        if launched_by:
            unit = launch_unit.LaunchUnit(launched_by)
            self.closers.append(unit.remove)
            launcher = unit.wrap([])
        self.tavrel = xsession.Tavrel(self.tools.tavrel, prefix=self.desktop.as_user(launcher), env=env,
                                      output=os.path.join(self.workdir, "tavrel.out"), start_timeout=20)
        self.closers.append(self.tavrel.stop)
        if not portals:
            return self.tavrel
        self.sender = wait_for(self.program_bus_name, 10, "the program on the bus")
        if grant:
            self.answer_questions()
            wait_for(self.granted, 20, "the desktop to grant the remote-desktop session")
            self.shortcuts_asked = self.answer_shortcuts_question()
        return self.tavrel

    def answer_shortcuts_question(self, timeout=15):
        """A desktop that asks before it binds a shortcut (GNOME 48: "Add Keyboard Shortcuts") gets its
        question answered "Add", as a person would, so that F9 is bound. Whether it came."""
        question = getattr(self.desktop, "shortcuts_question", None)
        return bool(question) and answer(self.desktop, question, "share", timeout)

    def answer_questions(self, required=True, timeout=20):
        """A desktop that asks before remote control (GNOME at every start, GNOME 48 and Plasma 6 until a
        restore token is kept) gets its question answered "Share". Returns whether a question came (KDE
        5.27 asks none)."""
        if not self.asks():
            return True
        answered = answer(self.desktop, self.desktop.question, "share", timeout)
        if required and not answered:
            raise TestFailure(f"{self.desktop.name} asked no remote-control question")
        return answered

    def asks(self):
        """When the desktop asks this program before remote control: a program launched from the menu is
        known by its app id, which some desktops ask and others not (KDE 5.27)."""
        return (self.named_by_launch and self.desktop.asks_named) or self.desktop.asks

    def program_bus_name(self):
        for call in self.bus.calls("CreateSession", "org.freedesktop.portal.RemoteDesktop"):
            if self.desktop.owner_pid(call.sender) == self.tavrel.popen.pid:
                return call.sender
        return None

    def granted(self, since=0.0):
        """A Start of the program's answered with a pointer, after the given bus time."""
        starts = [m for m in self.bus.messages() if m.kind == "signal" and m.member == "Response" and
                  m.destination == self.sender and "/tavrel_remote_start_" in m.path and m.time > since]
        return any(m.args[:1] == [0] and 'string "devices"' in m.text() for m in starts)

    def stderr(self):
        with open(os.path.join(self.workdir, "tavrel.out")) as out:
            return out.read()

    def backend_buttons(self, since=0.0):
        """[(evdev button, pressed)] of each NotifyPointerButton the portal passed on to a backend."""
        return [(m.args[-2], m.args[-1] == 1) for m in self.bus.calls("NotifyPointerButton", IMPL_REMOTE_DESKTOP)
                if m.time > since]

    def program_buttons(self, since=0.0):
        return [(m.args[-2], m.args[-1] == 1) for m in self.bus.calls("NotifyPointerButton", sender=self.sender)
                if m.time > since]

    def tap_f9_until(self, running, held_ms=100, settle=2.0, key_map=False):
        """F9 tapped until the program shows the wanted state (a tap between two polls is not seen);
        returns the number of taps. At the compositor, as a person presses it; or, with key_map, into
        XWayland's key map alone (GNOME 43 has no shortcut portal, and its F9 reaches XWayland's key map
        only while an XWayland window has the keyboard)."""
        wanted = self.running if running else self.idle
        for taps in range(1, 11):
            if key_map:
                xsession.x("xdotool", "keydown", "F9")
                time.sleep(held_ms / 1000)
                xsession.x("xdotool", "keyup", "F9")
            else:
                self.hands.tap(compositor_input.KEY_F9, held_ms)
            try:
                wait_for(wanted, settle, "the toggle")
                return taps
            except TestFailure:
                pass
        raise TestFailure(f"F9 did not {'start' if running else 'stop'} the click run")

    def f9_bound(self):
        """Whether the desktop bound F9 for the program: it offers the shortcut, and the program did not
        say that none is bound."""
        return self.desktop.binds_f9 and "binds no key" not in self.stderr()

    def start_run(self):
        """F9 the way this desktop offers it: the desktop's shortcut at the compositor where F9 is bound,
        else XWayland's key map (GNOME 43 has no shortcut portal)."""
        return self.tap_f9_until(running=True, key_map=not self.f9_bound())

    def running(self):
        """A run is going: the program shows its indicator (a minimised window alone may be the user's)."""
        return self.tavrel.indicator() is not None

    def idle(self):
        return self.tavrel.indicator() is None

    def configure(self, **settings):
        configure(self.tavrel, **settings)

    def stop(self):
        for close in reversed(self.closers):
            try:
                close()
            except Exception as error:  # the rest must still be ended
                print(f"note: while ending the session: {error!r}")
        self.desktop.stop()


def install_desktop_entry(desktop, tavrel):
    """The program's desktop entry, as its package installs it, in the desktop user's own applications
    folder, its commands the program under test: a program outside a sandbox names itself to the portals
    by the entry's name (GNOME 48 binds shortcuts only for an app id it finds an entry for)."""
    folder = os.path.join(desktop.env["XDG_DATA_HOME"], "applications")
    os.makedirs(folder, exist_ok=True)
    with open(PACKAGED_ENTRY) as source:
        lines = [f"Exec={tavrel}{line.strip()[len('Exec=tavrel'):]}" if line.startswith("Exec=tavrel") else line.rstrip("\n")
                 for line in source]
    with open(os.path.join(folder, f"{APP_ID}.desktop"), "w") as entry:
        entry.write("\n".join(lines) + "\n")


def answer(desktop, question, reply, timeout=20):
    """Answers one of the desktop's questions (portal_dialog.py) as a person would; whether it came."""
    return subprocess.run([sys.executable, os.path.join(HERE, "portal_dialog.py"), question, reply, "--timeout",
                           str(timeout)], env=desktop.env, timeout=timeout + 40, capture_output=True).returncode == 0


def configure(tavrel, preset_keys=("End",), right=False, double=False, click_limit=None, minutes_limit="10"):
    """The settings, worked through the program's window with X input (XWayland). A click limit selects
    "Stop after", with the minutes given."""
    xsession.x("xdotool", "windowactivate", "--sync", tavrel.main, timeout=10)
    tavrel.click_at(MORE_LABEL)
    wait_for(lambda: geometry(tavrel.main)["height"] == EXPANDED_CLIENT_HEIGHT, 5, "the expanded height")
    tavrel.pick(PRESET_LIST, *preset_keys, "Return")
    if right:
        tavrel.pick(BUTTON_LIST, "Down", "Return")
    if double:
        tavrel.pick(ACTION_LIST, "End", "Return")
    if click_limit is not None:
        tavrel.type_into(TIME_LIMIT_BOX, minutes_limit)  # selects "Stop after"
        tavrel.type_into(CLICK_LIMIT_BOX, str(click_limit))
    # The hand leaves the window, as a person's does. XTest moves XWayland's pointer, not the compositor's:
    # left on the window, it would stay there in XWayland's eyes wherever the compositor's pointer goes
    # next, and a run clicks nothing while its own window is under the pointer.
    width, height = (int(n) for n in xsession.x("xdotool", "getdisplaygeometry", timeout=10).split())
    xsession.x("xdotool", "mousemove", str(width - 1), str(height - 1), timeout=10)


class WaylandRecorder(xsession.Process):
    """wlrecorder, a native Wayland window that logs the buttons and keys the compositor gives it."""

    def __init__(self, wlrecorder, desktop, workdir, maximized):
        self.log = os.path.join(workdir, "wlrecorder.log")
        command = [wlrecorder, "--out", self.log] + (["--maximized"] if maximized else [])
        super().__init__(desktop.as_user(command), env=desktop.program_env(QT_QPA_PLATFORM="wayland"),
                         output=os.path.join(workdir, "wlrecorder.out"))
        wait_for(lambda: self.lines("ready"), 10, "the native Wayland recording window")

    def lines(self, kind=None):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as log:
            return [line.split() for line in log if line.endswith("\n") and (kind is None or line.startswith(kind))]

    def events(self):
        """[(kind, button, compositor ms)] as xrecorder gives them."""
        return [(line[0], int(line[1]), int(line[2])) for line in self.lines() if line[0] in ("press", "release")]

    def active(self):
        states = self.lines("active")
        return bool(states) and states[-1][1] == "1"

    def keys(self, name="F9"):
        return [line for line in self.lines("key") if line[2] == name]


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
