"""What the wlroots compositors (Sway, labwc) share at start: the headless backend with no input device
and the pixman renderer, and the session's variables read from a file that a command of the compositor's
own writes once it is up."""
import os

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
