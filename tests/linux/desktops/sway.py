"""Sway (wlroots) headless, as Debian 12 ships it (1.7) and as Debian 13 does (1.10, from the Debian 13
tree): no input device, no portal, XWayland on, run as the tests' unprivileged user since it refuses root."""
import json
import os

from xsession import TestFailure, wait_for

from . import debian13, wlroots
from .common import TEST_USER, Desktop, test_user, window_id

class Sway(wlroots.VirtualPointerHands, Desktop):
    """Sway 1.7 (wlroots) headless: the headless backend with no input device and the pixman renderer,
    XWayland on, a private session bus and runtime folder. It has no desktop portal (none is started).
    Sway refuses to run as root, so it, its bus and every program of this desktop run as the tests'
    unprivileged user (as_user); the folder is that user's. Its seat has no pointer until some client makes
    a virtual one (tools/wlpointer). `config` adds lines to Sway's configuration (a bindsym, say)."""

    name = "sway"
    wayland = True
    minimises = False  # it keeps the focused window in view, and has no minimised state at all
    width, height = 1280, 1024

    def __init__(self, workdir, config=()):
        super().__init__(workdir)
        self.pointer = None  # the seat's pointer for click(): a virtual pointer the test holds (tools/wlpointer)
        self.uid, self.gid = test_user()
        self.config = list(config)
        for folder in (workdir, self.runtime, self.env["HOME"]):
            os.chown(folder, self.uid, self.gid)

    def as_user(self, command):
        """The command as the desktop's user runs it (the same process: setpriv executes it)."""
        if os.getuid() != self.uid:
            command = ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups", "--", *command]
        return super().as_user(command)

    def start(self):
        self.env["XDG_CURRENT_DESKTOP"] = "sway"
        # The session bus of the desktop's user, which lets the tests' root in too: root watches the bus,
        # and a bus shared with another user is what the program must turn away callers on.
        bus_config = os.path.join(self.workdir, "bus.conf")
        with open(bus_config, "w") as out:
            out.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
                      ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                      '<busconfig>\n  <include>/usr/share/dbus-1/session.conf</include>\n'
                      '  <policy context="default"><allow user="root"/></policy>\n</busconfig>\n')
        self.start_bus({}, config=bus_config)
        config = os.path.join(self.workdir, "sway.config")
        report, found = wlroots.report_script(self, ("WAYLAND_DISPLAY", "DISPLAY", "SWAYSOCK"))
        with open(config, "w") as out:
            out.write("\n".join([
                "xwayland force",
                f"output HEADLESS-1 resolution {self.width}x{self.height} position 0 0",
                # A window that asks to be activated (xdotool windowactivate) gets the focus, as on the others.
                "focus_on_window_activation focus",
                # Sway hands its exec'd commands the session's WAYLAND_DISPLAY, DISPLAY and SWAYSOCK.
                f"exec sh {report}",
                *self.config, ""]))
        wlroots.start_headless(self, ["sway", "--config", config], found)
        wait_for(lambda: self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").returncode == 0, 30, "XWayland")
        if os.getuid() == 0:
            # XWayland takes only its user's clients; the tests' X tools run as root.
            allowed = self.run("xhost", "+si:localuser:root")
            if allowed.returncode != 0:
                raise TestFailure(f"xhost could not let root in: {allowed.stderr}")
        output = self.outputs()[0]["rect"]
        self.width, self.height = output["width"], output["height"]

    def swaymsg(self, *arguments, timeout=10):
        """swaymsg's output (JSON for the -t queries), or raises when it failed."""
        result = self.run("swaymsg", *arguments, timeout=timeout)
        if result.returncode != 0:
            raise TestFailure(f"swaymsg {' '.join(arguments)} failed: {result.stdout}{result.stderr}")
        return result.stdout

    def bind_key(self, key, command):
        """A key the compositor takes for itself and runs a command at."""
        self.swaymsg("--", f"bindsym {key} exec {command}")

    def wait_for_keyboard(self):
        """Until the seat has a keyboard (a virtual one a test holds)."""
        wait_for(lambda: '"keyboard"' in self.swaymsg("-t", "get_seats"), 10, "the held keyboard")

    def outputs(self):
        return json.loads(self.swaymsg("-t", "get_outputs", "--raw"))

    def windows(self):
        """Every window Sway shows, as (its tree node): native ones with their app_id, XWayland's with
        their window_properties."""
        found = []

        def walk(node):
            if node.get("pid") is not None:
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(json.loads(self.swaymsg("-t", "get_tree", "--raw")))
        return found

    def window_rect(self, title):
        """The rectangle (x, y, width, height) of the window with this title, in the layout, or None."""
        for node in self.windows():
            if node.get("name") == title:
                rect = node["rect"]
                return rect["x"], rect["y"], rect["width"], rect["height"]
        return None

    # A person's hands on Sway: the seat's pointer, and Sway's own commands where i3's keys would give them
    # (Sway has neither taskbar nor close box).

    def activate(self, window):
        self.swaymsg(f"[id={window_id(window)}]", "focus")

    def close(self, window, xclose):
        self.swaymsg(f"[id={window_id(window)}]", "kill")

    def focused_window(self):
        """The X window of the node Sway's tree has focused; 0 for a native one or none."""
        for node in self.windows():
            if node.get("focused"):
                return node.get("window") or 0
        return 0

    def own_windows(self):
        return {node["window"] for node in self.windows() if node.get("window")}

    def shows(self, window):
        return any(node.get("window") == window_id(window) and node.get("visible") for node in self.windows())


class Sway110(Sway):
    """Sway 1.10 as Debian 13 ships it, from the Debian 13 tree."""

    name = "debian13-sway"

    def __init__(self, workdir, config=()):
        self.system = debian13.tree()
        super().__init__(workdir, config)
        self.system.tree.add_user(TEST_USER, self.uid, self.gid)
