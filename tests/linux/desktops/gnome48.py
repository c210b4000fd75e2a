"""GNOME 48 as Debian 13 ships it, headless, from the Debian 13 tree: gnome-shell (GlobalShortcuts grabs
its keys through the shell, bare mutter has none) on a virtual monitor, xdg-desktop-portal 1.20 with the
GNOME and GTK backends, and the control center's global shortcuts provider.

The shell takes logind's way where /run/systemd/seats exists, and wants a system bus: the tree's
namespaces hide /run/systemd (tools/debian13-tree.sh), and the desktop brings a private system bus. It
activates the portal backend itself, so the session bus knows WAYLAND_DISPLAY before it starts. Its
overview is open at start and would take the first clicks: Escape at the compositor closes it."""
import glob
import os
import re
import time

from xsession import wait_for

from . import debian13
from .gnome43 import GnomeWayland

SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={path}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
"""


class Gnome48(GnomeWayland):
    """GNOME 48: gnome-shell headless. RemoteDesktop version 2 asks once and gives a restore token;
    GlobalShortcuts binds with BindShortcuts for a program with an app id, after a question of its own."""

    name = "debian13-gnome48"
    width, height = 1280, 800
    asks = "once"
    question = "gnome48"
    hands_record_screen = True
    binds_f9 = True  # with BindShortcuts, once the program names itself and "Add Keyboard Shortcuts" is answered
    shortcuts_question = "gnome48-shortcuts"

    def __init__(self, workdir):
        self.system = debian13.tree()
        super().__init__(workdir)

    def start_compositor(self):
        path = os.path.join(self.runtime, "system_bus")
        config = os.path.join(self.workdir, "system-bus.conf")
        with open(config, "w") as out:
            out.write(SYSTEM_BUS_CONFIG.format(path=path))
        self.spawn("system-bus", ["dbus-daemon", f"--config-file={config}", "--nofork"])
        wait_for(lambda: os.path.exists(path), 10, "the private system bus")
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={path}"
        self.update_activation_env(WAYLAND_DISPLAY=self.socket, XDG_SESSION_TYPE="wayland",
                                   XDG_CURRENT_DESKTOP=self.current_desktop,
                                   DBUS_SYSTEM_BUS_ADDRESS=self.env["DBUS_SYSTEM_BUS_ADDRESS"])
        self.compositor = self.spawn("compositor", [
            "gnome-shell", "--headless", "--wayland", "--virtual-monitor", f"{self.width}x{self.height}",
            "--wayland-display", self.socket], env=dict(self.env, XDG_SESSION_TYPE="wayland"))

        def x_display():
            self.check_compositor()
            found = re.search(r"Using public X11 display (:\d+)", self.log("compositor"))
            return found.group(1) if found else None

        display = wait_for(x_display, 60, "gnome-shell's X display")
        auth = wait_for(lambda: glob.glob(os.path.join(self.runtime, ".mutter-Xwaylandauth.*")), 20,
                        "XWayland's authority file")
        return {"DISPLAY": display, "XAUTHORITY": auth[0]}

    def start(self):
        super().start()
        wait_for(lambda: self.owner_pid("org.gnome.Mutter.RemoteDesktop"), 30, "Mutter's remote desktop")
        import compositor_input  # python3-dbus: the system's Python, as the Wayland tests run

        hands = compositor_input.MutterInput(self.bus_address)
        try:
            time.sleep(0.5)
            hands.tap(compositor_input.KEY_ESC, 60)
            time.sleep(0.5)
        finally:
            hands.close()
