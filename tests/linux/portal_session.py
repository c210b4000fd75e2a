"""A private session bus with the stand-in desktop portals on it, as the Wayland tests and the benchmark
drive them: the bus daemon and the portal are processes started here and ended by their ids, the
portal's call log is read back as it grows, and the real program is started as on a Wayland session
(WAYLAND_DISPLAY names a display that does not exist; its windows stay on the X display in DISPLAY).
"""
import json
import os
import stat
import subprocess
import time

import xsession
from xsession import Process, TestFailure, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEM_PYTHON = "/usr/bin/python3"  # where Debian's python3-dbus and python3-gi live
BTN_LEFT, BTN_RIGHT, BTN_MIDDLE = 0x110, 0x111, 0x112
PROPERTIES = "org.freedesktop.DBus.Properties"

# Only what the tests need: no service files, so nothing on this machine is ever started by the bus.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SessionBus:
    """A private dbus-daemon of the session type, ended by its id."""

    def __init__(self, workdir):
        config = os.path.join(workdir, "bus.conf")
        with open(config, "w") as out:
            out.write(BUS_CONFIG.format(folder=workdir))
        self.popen = subprocess.Popen(["dbus-daemon", "--config-file", config, "--nofork", "--print-address=1"],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.popen.stdout.readline().strip()
        if not self.address:
            self.stop()
            raise TestFailure("the private dbus-daemon gave no address")

    def stop(self):
        if self.popen.poll() is None:
            self.popen.terminate()
            self.popen.wait(timeout=5)
        self.popen.stdout.close()


class FakePortal(Process):
    """tests/linux/fake_portal.py on the bus, and its control object."""

    def __init__(self, bus, workdir, *options, log_name="portal.log"):
        self.bus, self.log = bus, os.path.join(workdir, log_name)
        super().__init__([SYSTEM_PYTHON, os.path.join(HERE, "fake_portal.py"), "--log", self.log, *options],
                         env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address),
                         output=os.path.join(workdir, log_name + ".out"))
        wait_for(lambda: any(e["kind"] == "ready" for e in self.entries()), 10, "the stand-in portal")

    def entries(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as log:
            return [json.loads(line) for line in log if line.endswith("\n")]

    def calls(self, method=None):
        return [e for e in self.entries() if e["kind"] == "call" and method in (None, e["method"])]

    def control(self, method, *arguments):
        """Calls the control object and waits for its answer (gdbus, so this process needs no bindings)."""
        result = subprocess.run(["gdbus", "call", "--address", self.bus.address, "--dest", "org.tavrel.test.FakePortal",
                                 "--object-path", "/control", "--method", f"org.tavrel.test.FakePortal.{method}",
                                 *(str(a) for a in arguments)],
                                capture_output=True, text=True, timeout=5, check=False)
        if result.returncode != 0:
            raise TestFailure(f"the portal's control {method} failed: {result.stderr.strip()}")

    def granted(self):
        """Whether a remote-desktop session has been started (the Response of Start went out)."""
        return any(e["kind"] == "response" and "devices" in e["results"] for e in self.entries())

    def shortcut_bound(self):
        """A bind answered with the shortcut (a ListShortcuts answers with the list, empty or not)."""
        return any(e["kind"] == "response" and e["response"] == 0 and e["results"].get("shortcuts")
                   for e in self.entries())

    def button_events(self, since=0.0):
        """[(button, pressed, ms)] of every NotifyPointerButton."""
        return [(c["args"][2], c["args"][3] == 1, c["t"]) for c in self.calls("NotifyPointerButton") if c["t"] >= since]


def request_path(sender, handle_token):
    """The path of the Request object of a call with this handle token from this bus name."""
    return f"/org/freedesktop/portal/desktop/request/{sender.lstrip(':').replace('.', '_')}/{handle_token}"


def portal_presses(events, button):
    """The times of the presses, each checked to be followed by its release."""
    times = []
    for i, (b, pressed, ms) in enumerate(events):
        if pressed:
            xsession.check(b == button, f"a press of {b} where only {button} was expected")
            xsession.check(i + 1 < len(events) and events[i + 1][:2] == (b, False),
                           f"the press at {ms} ms is not followed by its release")
            times.append(ms)
    return times


def wayland_env(bus, state_home):
    """The program's environment on a Wayland session: the private bus, a state folder of the test's."""
    return dict(os.environ, WAYLAND_DISPLAY="tavrel-test-no-such-display", QT_QPA_PLATFORM="xcb",
                DBUS_SESSION_BUS_ADDRESS=bus.address, XDG_STATE_HOME=state_home)


def token_file(state_home):
    return os.path.join(state_home, "tavrel", "remote-desktop-token")


def file_mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def tap_shortcut_until(tavrel, portal, running, settle=0.6):
    """The desktop reports the shortcut pressed and, 60 ms later, released, again until the program
    shows the wanted state and keeps it (a press between two polls is not seen; one that two polls see
    toggles twice)."""
    wanted = tavrel.running_clicks if running else tavrel.idle
    for _ in range(10):
        if wanted():
            time.sleep(0.25)
            if wanted():
                return
        portal.control("Hold", 60)
        try:
            wait_for(wanted, settle, "the toggle")
        except TestFailure:
            pass
    raise TestFailure("the shortcut did not " + ("start" if running else "stop") + " the click run")
