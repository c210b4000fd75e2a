"""labwc 0.8 (wlroots 0.18) as Debian 13 ships it, headless, from the Debian 13 tree: a stacking compositor
with no desktop portal that offers the virtual pointer. It runs as root."""
import os
import re
import signal
import time

from xsession import wait_for, x

from . import debian13, wlroots
from .common import Desktop


class Labwc(wlroots.VirtualPointerHands, Desktop):
    """labwc on the headless backend with no input device and the pixman renderer, XWayland on, one output
    (its size read from XWayland's root window). Its seat has no pointer until a client makes a virtual
    one (tools/wlpointer)."""

    name = "debian13-labwc"
    wayland = True
    width, height = 1280, 720  # wlroots' headless output, until XWayland's root window says
    lists_managed_windows = False  # no view of its own, and wlroots' _NET_CLIENT_LIST is not its word
    native_maximized = True  # labwc says nowhere where it puts a window: a native one is shown maximized

    def __init__(self, workdir, config=()):
        self.system = debian13.tree()
        super().__init__(workdir)
        self.pointer = None
        # <keybind> elements of its configuration; Alt+F4 closes the focused window, as labwc's own default.
        self.keybinds = ['<keybind key="A-F4"><action name="Close"/></keybind>', *config]

    def start(self):
        self.env["XDG_CURRENT_DESKTOP"] = "labwc:wlroots"
        self.start_bus({})
        config = self.config_dir = os.path.join(self.workdir, "labwc")
        os.makedirs(config)
        self.write_config()
        report, found = wlroots.report_script(self, ("WAYLAND_DISPLAY", "DISPLAY"))
        wlroots.start_headless(self, ["labwc", "-C", config, "-s", f"sh {report}"], found)
        self.update_activation_env(WAYLAND_DISPLAY=self.env["WAYLAND_DISPLAY"], DISPLAY=self.env.get("DISPLAY", ""),
                                   XDG_SESSION_TYPE="wayland")
        root = wait_for(lambda: self.run("xwininfo", "-root").stdout, 30, "XWayland")
        self.width, self.height = (int(re.search(rf"{side}: (\d+)", root).group(1)) for side in ("Width", "Height"))

    def write_config(self):
        # XWayland kept for the whole session; the focus moved by clicks only, as the scenarios move the
        # pointer about.
        with open(os.path.join(self.config_dir, "rc.xml"), "w") as out:
            out.write('<?xml version="1.0"?>\n<labwc_config>\n  <core><xwaylandPersistence>yes'
                      '</xwaylandPersistence></core>\n  <focus><followMouse>no</followMouse></focus>\n'
                      f'  <keyboard>{"".join(self.keybinds)}</keyboard>\n</labwc_config>\n')

    def bind_key(self, key, command):
        """A key the compositor takes for itself and runs a command at: its configuration, read again."""
        self.keybinds.append(f'<keybind key="{key}"><action name="Execute" command="{command}"/></keybind>')
        self.write_config()
        os.kill(self.compositor.pid, signal.SIGHUP)
        time.sleep(0.5)

    def wait_for_keyboard(self):
        time.sleep(0.5)  # labwc says nowhere that the seat has one

    def window_rect(self, title):
        """The rectangle (x, y, width, height) of the window with this title: an X window's from the X
        server, the native recording window's the whole output (it is shown maximized)."""
        if title == "wlrecorder":
            return 0, 0, self.width, self.height
        found = re.search(r"Absolute upper-left X:\s+(-?\d+).*?Absolute upper-left Y:\s+(-?\d+).*?Width:\s+(\d+)"
                          r".*?Height:\s+(\d+)", x("xwininfo", "-name", title) or "", re.S)
        return tuple(int(v) for v in found.groups()) if found else None

    def activate(self, window):
        """Brings a window forward as a taskbar would; labwc answers the request without saying so."""
        self.x_tool("xdotool", "windowactivate", str(window))

    def close(self, window, xclose):
        """Closes a window as a person's Alt+F4 does (labwc's window manager for XWayland takes no close
        request from another program): the window activated, the keys pressed at the compositor."""
        self.activate(window)
        time.sleep(0.3)
        self.run("wtype", "-M", "alt", "-k", "F4", "-m", "alt")
