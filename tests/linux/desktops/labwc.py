"""labwc 0.8 (wlroots 0.18) as Debian 13 ships it, headless, from the Debian 13 tree: a stacking compositor
with no desktop portal that offers the virtual pointer. It runs as root."""
import os
import signal

from xsession import TestFailure, wait_for

from . import debian13
from .common import Desktop


class Labwc(Desktop):
    """labwc on the headless backend with no input device and the pixman renderer, XWayland on, one output
    of 1920x1080. Its seat has no pointer until a client makes a virtual one (tools/wlpointer)."""

    name = "debian13-labwc"
    wayland = True
    width, height = 1920, 1080

    def __init__(self, workdir):
        self.system = debian13.tree()
        super().__init__(workdir)
        self.pointer = None

    def start(self):
        self.env["XDG_CURRENT_DESKTOP"] = "labwc:wlroots"
        self.start_bus({})
        config = os.path.join(self.workdir, "labwc")
        os.makedirs(config)
        found = os.path.join(self.workdir, "session.env")
        with open(os.path.join(config, "rc.xml"), "w") as out:
            # A window that asks to be activated gets the focus, as on the others; no decoration menu on
            # a click in the corner.
            out.write('<?xml version="1.0"?>\n<labwc_config>\n  <core><xwaylandPersistence>yes'
                      '</xwaylandPersistence></core>\n  <focus><followMouse>no</followMouse></focus>\n'
                      '</labwc_config>\n')
        report = os.path.join(self.workdir, "report-session.sh")
        with open(report, "w") as out:
            out.write(f'env | grep -E "^(WAYLAND_DISPLAY|DISPLAY)=" > "{found}.part" && mv "{found}.part" "{found}"\n')
        self.compositor = self.spawn("compositor", ["labwc", "-C", config, "-s", f"sh {report}"], env=dict(
            self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman",
            WLR_HEADLESS_OUTPUTS="1"))
        wait_for(lambda: os.path.exists(found) or self.compositor.poll() is not None, 60, "labwc")
        if self.compositor.poll() is not None:
            raise TestFailure(f"labwc ended at start:\n{self.log('compositor')[-3000:]}")
        with open(found) as values:
            for line in values:
                key, _, value = line.strip().partition("=")
                self.env[key] = value
        self.env["XDG_SESSION_TYPE"] = "wayland"
        self.update_activation_env(WAYLAND_DISPLAY=self.env["WAYLAND_DISPLAY"], DISPLAY=self.env.get("DISPLAY", ""),
                                   XDG_SESSION_TYPE="wayland")

    def program_env(self, **extra):
        return dict(self.env, **extra)

    def kill_compositor(self):
        os.kill(self.compositor.pid, signal.SIGKILL)
        self.compositor.wait(timeout=10)

    def move_pointer(self, px, py):
        if self.pointer is None:
            raise TestFailure("no pointer at labwc's seat: hold a virtual pointer (tools/wlpointer) first")
        self.pointer.move_to(max(px - 3, 0), py)
        self.pointer.move_to(px, py)

    def click(self, px, py):
        self.move_pointer(px, py)
        self.pointer.command("press 1")
        self.pointer.command("release 1")
