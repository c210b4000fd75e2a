"""A Wayland compositor with XWayland, its portal frontend and the desktop's own portal backends, the
ground of the KDE Plasma and GNOME desktops (Debian 12's and Debian 13's alike)."""
import os
import shutil
import signal

from xsession import TestFailure, wait_for

from .common import Desktop

PORTALS = "/usr/share/xdg-desktop-portal/portals"


class WaylandDesktop(Desktop):
    """A compositor with XWayland, its portal frontend and the desktop's own portal backends. A subclass
    gives compositor_command(report): the compositor, started so that it runs `report` once XWayland is
    there (or start_compositor() where it runs no command)."""

    wayland = True
    current_desktop = ""
    portal_files = ()
    backend = ""  # the bus name of the desktop's portal backend
    extra_activation_env = {}
    # What the desktop does for a program outside a sandbox, as the scenarios need to know it:
    hands = "portal"  # the test's own input: a remote-desktop session of the portal's, or "mutter"'s own API
    asks = None  # when it asks before remote control: None (never), "every start", or "once" (a restore token)
    asks_named = None  # when it asks a program it knows by an app id, where that differs from `asks`
    question = None  # its remote-control question in portal_dialog.py
    binds_f9 = False  # whether its shortcut portal binds F9 for the program
    # Whether the test's own hands also record the screen (GNOME 48: see compositor_input.MutterInput), and
    # so whether the session runs a PipeWire daemon for the screen cast to stream through.
    hands_record_screen = False
    corner_inset = 0  # pixels inwards from a corner where the test aims at a window there

    def start(self):
        portals = os.path.join(self.workdir, "portals")
        os.makedirs(portals)
        for name in self.portal_files:
            shutil.copy(self.system_file(os.path.join(PORTALS, name)), portals)
        self.env["XDG_CURRENT_DESKTOP"] = self.current_desktop
        self.socket = f"tavrel-{self.name}-{os.getpid()}"
        self.start_bus({"XDG_DESKTOP_PORTAL_DIR": portals, **self.extra_activation_env})
        if self.hands_record_screen:
            self.spawn("pipewire", ["pipewire"])
            wait_for(lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")), 20, "PipeWire")
        self.env.update(self.start_compositor())
        self.env["WAYLAND_DISPLAY"] = self.socket
        self.env["XDG_SESSION_TYPE"] = "wayland"
        self.update_activation_env(DISPLAY=self.env["DISPLAY"], XAUTHORITY=self.env.get("XAUTHORITY", ""),
                                   WAYLAND_DISPLAY=self.socket, XDG_SESSION_TYPE="wayland",
                                   XDG_CURRENT_DESKTOP=self.current_desktop)
        # The portals are already running on a desktop a person uses.
        wait_for(lambda: self.bus_call("--dest", "org.freedesktop.portal.Desktop", "--object-path",
                                       "/org/freedesktop/portal/desktop", "--method",
                                       "org.freedesktop.DBus.Properties.Get",
                                       "org.freedesktop.portal.RemoteDesktop", "version", timeout=30),
                 60, f"{self.name}'s desktop portal")
        wait_for(lambda: self.owner_pid(self.backend), 30, f"{self.name}'s portal backend")

    def start_compositor(self):
        """Starts the compositor; returns the X display's variables (DISPLAY, XAUTHORITY)."""
        found = os.path.join(self.workdir, "xdisplay.env")
        # The compositor starts this once XWayland is there, with the X display in its environment.
        report = ["sh", "-c", f'env | grep -E "^(DISPLAY|XAUTHORITY)=" > "{found}.part" && '
                              f'mv "{found}.part" "{found}" && exec sleep 1000000']
        self.compositor = self.spawn("compositor", self.compositor_command(report))
        wait_for(lambda: os.path.exists(found) or self.compositor.poll() is not None, 60,
                 f"{self.name}'s compositor and XWayland")
        self.check_compositor()
        values = {}
        with open(found) as lines:
            for line in lines:
                key, _, value = line.strip().partition("=")
                values[key] = value
        return values

    def check_compositor(self):
        if self.compositor.poll() is not None:
            raise TestFailure(f"{self.name}'s compositor ended at start:\n{self.log('compositor')[-3000:]}")

    def kill_portal(self, part):
        """Kills the portal's frontend or the desktop's portal backend as a crash would; the bus starts
        the frontend again when it is called, and the frontend the backend."""
        name = {"frontend": "org.freedesktop.portal.Desktop", "backend": self.backend}[part]
        pid = self.owner_pid(name)
        if pid is None:
            raise TestFailure(f"no {name} on the bus")
        os.kill(pid, signal.SIGKILL)
        wait_for(lambda: self.owner_pid(name) != pid, 10, f"the {part} to leave the bus")
        return pid
