"""Weston 10 as Debian 12 ships it, headless: a Wayland compositor with XWayland that offers neither a
desktop portal backend nor the wlroots virtual pointer, so that a program's clicks can go only the X11
way. The session bus can start the portal frontend, which finds no backend (an empty portal folder), as
on a Weston session."""
import os
import re

from xsession import TestFailure, wait_for

from .common import Desktop


class Weston(Desktop):
    """weston on its headless backend with XWayland, started on demand at the first X client."""

    name = "weston"
    wayland = True
    width, height = 1280, 1024

    def start(self):
        portals = os.path.join(self.workdir, "portals")  # none: Weston has no portal backend
        os.makedirs(portals)
        self.env["XDG_CURRENT_DESKTOP"] = "weston"
        self.start_bus({"XDG_DESKTOP_PORTAL_DIR": portals})
        self.socket = f"tavrel-weston-{os.getpid()}"
        self.compositor = self.spawn("compositor", [
            "weston", "--backend=headless-backend.so", "--xwayland", f"--socket={self.socket}",
            f"--width={self.width}", f"--height={self.height}", "--idle-time=0"])

        def x_display():
            if self.compositor.poll() is not None:
                raise TestFailure(f"weston ended at start:\n{self.log('compositor')[-3000:]}")
            found = re.search(r"xserver listening on display (:\d+)", self.log("compositor"))
            return found.group(1) if found else None

        self.env["DISPLAY"] = wait_for(x_display, 30, "weston's X display")
        self.env["WAYLAND_DISPLAY"] = self.socket
        self.env["XDG_SESSION_TYPE"] = "wayland"
        self.update_activation_env(DISPLAY=self.env["DISPLAY"], WAYLAND_DISPLAY=self.socket, XDG_SESSION_TYPE="wayland",
                                   XDG_CURRENT_DESKTOP="weston")
