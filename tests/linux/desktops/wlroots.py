"""What the wlroots compositors (Sway, labwc) share at start: the headless backend with no input device
and the pixman renderer, and the session's variables read from a file that a command of the compositor's
own writes once it is up."""
import os
import time

from xsession import TestFailure, wait_for

HEADLESS = {"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman",
            "WLR_HEADLESS_OUTPUTS": "1"}


def report_script(desktop, names):
    """A script for the compositor to run once it is up: it writes these variables of its environment
    to a file. Returns (the script, the file)."""
    found = os.path.join(desktop.workdir, "session.env")
    script = os.path.join(desktop.workdir, "report-session.sh")
    with open(script, "w") as out:
        out.write(f'env | grep -E "^({"|".join(names)})=" > "{found}.part" && mv "{found}.part" "{found}"\n')
    return script, found


def start_headless(desktop, command, found):
    """The compositor on the headless backend; once it has written the session's variables, they are the
    desktop's."""
    desktop.compositor = desktop.spawn("compositor", command, env=dict(desktop.env, **HEADLESS))
    wait_for(lambda: os.path.exists(found) or desktop.compositor.poll() is not None, 60, desktop.name)
    if desktop.compositor.poll() is not None:
        raise TestFailure(f"{desktop.name} ended at start:\n{desktop.log('compositor')[-3000:]}")
    with open(found) as values:
        for line in values:
            key, _, value = line.strip().partition("=")
            desktop.env[key] = value
    desktop.env["XDG_SESSION_TYPE"] = "wayland"


class VirtualPointerHands:
    """A person's pointer on a wlroots compositor whose headless seat has none: a virtual pointer the test
    holds (tools/wlpointer, `pointer`), moved and pressed as a hand does."""

    def move_pointer(self, px, py):
        """The seat's pointer brought to a point as a hand brings a mouse: in more than one step. XWayland
        sends a press that follows the one motion which brought the pointer onto a window elsewhere (the
        window gets a LeaveNotify instead); a mouse never moves in one step."""
        if self.pointer is None:
            raise TestFailure("no pointer at the seat: hold a virtual pointer (tools/wlpointer) first")
        self.pointer.move_to(max(px - 3, 0), py)
        time.sleep(0.1)
        self.pointer.move_to(px, py)

    def click(self, px, py):
        # The pointer comes to rest, then the button goes down and up.
        self.move_pointer(px, py)
        time.sleep(0.2)
        self.pointer.command("press 1")
        time.sleep(0.05)
        self.pointer.command("release 1")
