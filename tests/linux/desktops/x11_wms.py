"""Xvfb with a real window manager, as Debian 12 ships them: openbox, KWin and Mutter on X11, and the tiling
i3."""
import os
import subprocess

from xsession import TestFailure, wait_for

from .common import Desktop, window_id

class X11Desktop(Desktop):
    """Xvfb with a real window manager; the window manager's session bus is a private one."""

    wm_command = ()

    def start(self):
        self.start_bus({})
        # The X server picks a free display itself and writes its number to the pipe.
        reader, writer = os.pipe()
        try:
            self.spawn("xvfb", ["Xvfb", "-displayfd", str(writer), "-screen", "0", f"{self.width}x{self.height}x24",
                                "-nolisten", "tcp"], pass_fds=(writer,))
        finally:
            os.close(writer)
        with os.fdopen(reader) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise TestFailure(f"Xvfb gave no display number:\n{self.log('xvfb')[-2000:]}")
        self.env["DISPLAY"] = f":{number}"
        self.env["XDG_SESSION_TYPE"] = "x11"
        # A busy machine can report the display a moment before it takes connections.
        wait_for(lambda: self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK") is not None, 20, "the X server")
        self.update_activation_env(DISPLAY=self.env["DISPLAY"])
        self.wm = self.spawn("wm", list(self.wm_command))
        wait_for(lambda: self.wm_up() or self.wm.poll() is not None, 60, f"{self.name} to manage the display")
        if self.wm.poll() is not None:
            raise TestFailure(f"{self.name} ended at start:\n{self.log('wm')[-3000:]}")
        self.lost_windows = self.wait_until_windows_show()

    def x(self, *command):
        """An X tool's output on this display, or None when it failed."""
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=10, check=False)
        return result.stdout if result.returncode == 0 else None

    def wait_until_windows_show(self):
        """A window manager announces itself (_NET_SUPPORTING_WM_CHECK) before it handles the first map
        requests, and openbox loses a window mapped in between now and then: it never shows. A window of
        the desktop's own shows first, tried again until one does; returns the number lost."""
        for attempt in range(5):
            title = f"tavrel-probe-{attempt}"
            probe = subprocess.Popen(["xmessage", "-title", title, "-geometry", "+600+500", "probe"], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_for(lambda: "IsViewable" in (self.x("xwininfo", "-name", title) or ""), 3, "a first window")
                return attempt
            except TestFailure:
                pass
            finally:
                probe.terminate()
                probe.wait(timeout=5)
        raise TestFailure(f"{self.name} showed none of five windows")

    def wm_up(self):
        return "window id" in (self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK") or "")


class Openbox(X11Desktop):
    name = "openbox"
    wm_command = ("openbox", "--sm-disable")


class KwinX11(X11Desktop):
    name = "kwin-x11"
    wm_command = ("kwin_x11", "--replace")


class MutterX11(X11Desktop):
    name = "mutter-x11"
    wm_command = ("mutter", "--x11", "--replace")


class I3(X11Desktop):
    """i3, the tiling window manager, with a configuration of the test's own: no bar (nothing of i3's own
    on screen), and the focus moved by clicks and i3's commands only, as the scenarios move the pointer
    about for the run's clicks to land somewhere. It never minimises a window: a request to is answered
    with WM_STATE Normal."""

    name = "i3"
    minimises = False
    CONFIG = "\n".join(("# i3 config file (v4)",  # without this line i3 takes it for v3, and converts in a bar
                        "# No bar block: nothing but the programs' windows on the screen.",
                        "font pango:monospace 8",
                        "focus_follows_mouse no",
                        ""))

    def start(self):
        config = os.path.join(self.workdir, "i3.config")
        with open(config, "w") as out:
            out.write(self.CONFIG)
        self.wm_command = ("i3", "-c", config)
        super().start()

    def close(self, window, xclose):
        """i3 has no close box: a person closes the focused window with its "kill" command (Mod+Shift+q)."""
        self.x_tool("i3-msg", f"[id={window_id(window)}]", "kill")
