"""Real desktops, headless, as Debian 12 ships them, for the tests and the benchmark: a Wayland compositor
with its desktop portals (KDE Plasma: KWin and xdg-desktop-portal-kde; GNOME: Mutter and
xdg-desktop-portal-gnome), a wlroots compositor without portals (Sway, run as an unprivileged user of
the tests' own, since it refuses root), or an X server with a real window manager (openbox, KWin, Mutter).

Each desktop lives in a folder of its own: a private session bus and runtime folder, its own home, and
the portal backends of that desktop only. Every process it starts carries a mark in its environment,
and so does every service the bus starts for it; stop() ends each marked process by its id, whatever
re-parented it. Nothing here touches the machine's own session.
"""
import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import time

from xsession import TestFailure, wait_for

MARK = "TAVREL_TEST_DESKTOP"
PORTALS = "/usr/share/xdg-desktop-portal/portals"
# What a program finds on a desktop of its own; the caller's session stays out.
CLEARED = ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
           "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM", "GDK_BACKEND", "QT_SCALE_FACTOR")


def marked_processes(mark):
    """The ids of the processes whose environment carries this mark."""
    wanted = f"{MARK}={mark}".encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if wanted in environ.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            pass  # gone meanwhile, or not ours to read
    return found


def end_marked(mark, grace=5.0):
    """SIGTERM to every marked process, SIGKILL to those still there after the grace time."""
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 2.0)):
        pids = marked_processes(mark)
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + wait
        while pids and time.monotonic() < deadline:
            pids = [pid for pid in pids if os.path.exists(f"/proc/{pid}") and not zombie(pid)]
            time.sleep(0.05)
        if not pids:
            return


def window_id(text):
    """An X window id as a number, from the hexadecimal or decimal text the X tools give."""
    return int(str(text).strip(), 0)


def zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


class Desktop:
    """A desktop in a folder of its own. `env` is what a program started on it gets."""

    name = "desktop"
    wayland = False
    # Whether its window manager minimises a window that asks for it; a tiling one keeps every window in
    # view.
    minimises = True
    width, height = 1280, 1024

    def __init__(self, workdir):
        self.workdir = workdir
        self.mark = f"{os.getpid()}-{id(self)}"
        self.runtime = os.path.join(workdir, "runtime")
        home = os.path.join(workdir, "home")
        os.makedirs(self.runtime, mode=0o700)
        os.makedirs(home)
        self.env = {key: value for key, value in os.environ.items() if key not in CLEARED}
        self.env.update({MARK: self.mark, "HOME": home, "XDG_RUNTIME_DIR": self.runtime,
                         "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                         "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
                         "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                         "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                         "GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"})
        self.logs = {}
        self.bus_address = None
        self.lost_windows = 0  # windows mapped right after the start that never showed

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def spawn(self, name, command, env=None, pass_fds=()):
        """A process of this desktop, its output in a log of its own."""
        log = open(os.path.join(self.workdir, f"{name}.log"), "w")
        self.logs[name] = log.name
        try:
            return subprocess.Popen(command, env=env or self.env, stdout=log, stderr=subprocess.STDOUT,
                                    stdin=subprocess.DEVNULL, cwd=self.workdir, pass_fds=pass_fds)
        finally:
            log.close()

    def as_user(self, command):
        """The command as this desktop's programs run (as they are here; Sway's as its user)."""
        return list(command)

    def log(self, name):
        with open(self.logs[name], errors="replace") as log:
            return log.read()

    def start_bus(self, activation_env, config=None):
        """A private session bus; the services it starts get the activation environment too."""
        path = os.path.join(self.runtime, "bus")
        self.bus_address = f"unix:path={path}"
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        self.spawn("dbus", ["dbus-daemon", f"--config-file={config}" if config else "--session", "--nofork",
                            f"--address={self.bus_address}"], env=dict(self.env, **activation_env))
        wait_for(lambda: os.path.exists(path), 10, "the private session bus")

    def update_activation_env(self, **values):
        subprocess.run(["dbus-update-activation-environment", *(f"{k}={v}" for k, v in values.items())],
                       env=self.env, check=True, timeout=10, capture_output=True)

    def bus_call(self, *arguments, timeout=10):
        """gdbus call on the private bus; its output, or None when the call failed."""
        result = subprocess.run(["gdbus", "call", "--address", self.bus_address, *arguments], env=self.env,
                                capture_output=True, text=True, timeout=timeout, check=False)
        return result.stdout if result.returncode == 0 else None

    def owner_pid(self, name):
        """The process id of the bus name's owner, or None."""
        out = self.bus_call("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                            "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
        found = re.search(r"uint32 (\d+)", out or "")
        return int(found.group(1)) if found else None

    # --- a person's hands on this desktop: by default the X server's own (XTest, EWMH requests), which
    # reach the program's windows on an X server and on XWayland alike.

    def x_tool(self, *command, timeout=10):
        subprocess.run(command, env=self.env, capture_output=True, timeout=timeout, check=False)

    def move_pointer(self, px, py):
        self.x_tool("xdotool", "mousemove", str(px), str(py))

    def click(self, px, py):
        """A left click at a point of the screen."""
        self.x_tool("xdotool", "mousemove", str(px), str(py), "click", "1")

    def activate(self, window):
        """Brings a window forward with the keyboard focus, as a taskbar entry does."""
        self.x_tool("xdotool", "windowactivate", "--sync", str(window))

    def close(self, window, xclose):
        """Closes a window as its close box does: the window manager asks the program to close it."""
        self.x_tool(xclose, str(window))

    def focused_window(self):
        """The X window that has the focus in the window manager's own view, where that is more than its
        _NET_ACTIVE_WINDOW; None where it is not."""
        return None

    def own_windows(self):
        """The X windows the window manager manages, in a view of its own; None where _NET_CLIENT_LIST is
        its word."""
        return None

    def shows(self, window):
        """Whether the window manager's own view has the window on the screen, where it keeps one."""
        return True

    def stop(self):
        end_marked(self.mark)
        doc = os.path.join(self.runtime, "doc")
        if os.path.ismount(doc):  # the document portal's FUSE folder
            subprocess.run(["fusermount3", "-u", "-z", doc], check=False, capture_output=True, timeout=10)


# --- Wayland compositors with their portals ------------------------------------------------------------

class WaylandDesktop(Desktop):
    """A compositor with XWayland, its portal frontend and the desktop's own portal backends."""

    wayland = True
    current_desktop = ""
    portal_files = ()
    backend = ""  # the bus name of the desktop's portal backend
    extra_activation_env = {}

    def start(self):
        portals = os.path.join(self.workdir, "portals")
        os.makedirs(portals)
        for name in self.portal_files:
            shutil.copy(os.path.join(PORTALS, name), portals)
        self.env["XDG_CURRENT_DESKTOP"] = self.current_desktop
        self.start_bus({"XDG_DESKTOP_PORTAL_DIR": portals, **self.extra_activation_env})
        self.socket = f"tavrel-{self.name}-{os.getpid()}"
        found = os.path.join(self.workdir, "xdisplay.env")
        # The compositor starts this once XWayland is there, with the X display in its environment.
        report = ["sh", "-c", f'env | grep -E "^(DISPLAY|XAUTHORITY)=" > "{found}.part" && '
                              f'mv "{found}.part" "{found}" && exec sleep 1000000']
        self.compositor = self.spawn("compositor", self.compositor_command(report))
        wait_for(lambda: os.path.exists(found) or self.compositor.poll() is not None, 60,
                   f"{self.name}'s compositor and XWayland")
        if self.compositor.poll() is not None:
            raise TestFailure(f"{self.name}'s compositor ended at start:\n{self.log('compositor')[-3000:]}")
        with open(found) as values:
            for line in values:
                key, _, value = line.strip().partition("=")
                self.env[key] = value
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

    def program_env(self, **extra):
        """A program's environment on this desktop, as a session of it gives one."""
        return dict(self.env, **extra)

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


class KdeWayland(WaylandDesktop):
    """KDE Plasma 5.27: kwin_wayland on a virtual output, kglobalaccel inside it, xdg-desktop-portal-kde."""

    name = "kde"
    current_desktop = "KDE"
    portal_files = ("kde.portal",)
    backend = "org.freedesktop.impl.portal.desktop.kde"
    extra_activation_env = {"QT_QPA_PLATFORM": "wayland"}
    width, height = 1280, 800

    def compositor_command(self, report):
        # The installed binary carries a file capability that cannot be used here; a copy has none.
        kwin = os.path.join(self.workdir, "kwin_wayland")
        shutil.copy("/usr/bin/kwin_wayland", kwin)
        return [kwin, "--virtual", "--xwayland", "--socket", self.socket, "--width", str(self.width),
                "--height", str(self.height), "--no-lockscreen", "--no-kactivities", " ".join(
                    f"'{part}'" for part in report)]


class GnomeWayland(WaylandDesktop):
    """GNOME 43: mutter headless on a virtual monitor, XWayland on demand, xdg-desktop-portal-gnome with
    the GTK backend beside it. It asks before every remote-desktop session (answer_dialog)."""

    name = "gnome"
    current_desktop = "GNOME"
    portal_files = ("gnome.portal", "gtk.portal")
    backend = "org.freedesktop.impl.portal.desktop.gnome"
    width, height = 1280, 1024

    def stop_remote_sessions(self, keep):
        """Ends every remote-desktop session of Mutter's but the one given, as the desktop's own "stop"
        does: Mutter closes it, and the portal tells its program."""
        stopped = []
        for number in range(1, 21):  # Mutter numbers its sessions u1, u2, ...
            path = f"/org/gnome/Mutter/RemoteDesktop/Session/u{number}"
            if path != keep and self.bus_call("--dest", "org.gnome.Mutter.RemoteDesktop", "--object-path", path,
                                              "--method", "org.gnome.Mutter.RemoteDesktop.Session.Stop") is not None:
                stopped.append(path)
        return stopped

    def compositor_command(self, report):
        return ["mutter", "--headless", "--wayland", "--virtual-monitor", f"{self.width}x{self.height}",
                "--wayland-display", self.socket, "--", *report]


# --- wlroots: Sway ---------------------------------------------------------------------------------------

TEST_USER = "tavrel-desktop"


def test_user():
    """(uid, gid) of the unprivileged user that runs the desktops which refuse root, created (a system
    user without a home or a login) when missing; the caller's own when it is not root."""
    if os.getuid() != 0:
        return os.getuid(), os.getgid()
    try:
        entry = pwd.getpwnam(TEST_USER)
    except KeyError:
        # Another test may create it at the same moment: its failure then is no failure.
        subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                        "/usr/sbin/nologin", "--user-group", TEST_USER], capture_output=True, timeout=60, check=False)
        entry = pwd.getpwnam(TEST_USER)
    return entry.pw_uid, entry.pw_gid


class Sway(Desktop):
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
        if os.getuid() == self.uid:
            return list(command)
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups", "--", *command]

    def spawn(self, name, command, env=None, pass_fds=()):
        return super().spawn(name, self.as_user(command), env=env, pass_fds=pass_fds)

    def run(self, *command, timeout=10, env=None):
        """A short command of the desktop's user on this desktop; its CompletedProcess."""
        return subprocess.run(self.as_user(command), env=env or self.env, capture_output=True, text=True,
                              timeout=timeout, check=False)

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
        found = os.path.join(self.workdir, "session.env")
        config = os.path.join(self.workdir, "sway.config")
        report = os.path.join(self.workdir, "report-session.sh")
        with open(report, "w") as out:
            out.write(f'env | grep -E "^(WAYLAND_DISPLAY|DISPLAY|SWAYSOCK)=" > "{found}.part" && mv "{found}.part" "{found}"\n')
        with open(config, "w") as out:
            out.write("\n".join([
                "xwayland force",
                f"output HEADLESS-1 resolution {self.width}x{self.height} position 0 0",
                # A window that asks to be activated (xdotool windowactivate) gets the focus, as on the others.
                "focus_on_window_activation focus",
                # Sway hands its exec'd commands the session's WAYLAND_DISPLAY, DISPLAY and SWAYSOCK.
                f"exec sh {report}",
                *self.config, ""]))
        self.compositor = self.spawn("compositor", ["sway", "--config", config], env=dict(
            self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman",
            WLR_HEADLESS_OUTPUTS="1"))
        wait_for(lambda: os.path.exists(found) or self.compositor.poll() is not None, 60, "sway and XWayland")
        if self.compositor.poll() is not None:
            raise TestFailure(f"sway ended at start:\n{self.log('compositor')[-3000:]}")
        with open(found) as values:
            for line in values:
                key, _, value = line.strip().partition("=")
                self.env[key] = value
        self.env["XDG_SESSION_TYPE"] = "wayland"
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

    def program_env(self, **extra):
        return dict(self.env, **extra)

    def kill_compositor(self):
        """Kills Sway as a crash would (its XWayland and its Wayland clients go with it)."""
        os.kill(self.compositor.pid, signal.SIGKILL)
        self.compositor.wait(timeout=10)

    # A person's hands on Sway: the seat's pointer, and Sway's own commands where i3's keys would give them
    # (Sway has neither taskbar nor close box).

    def move_pointer(self, px, py):
        """The seat's pointer brought to a point as a hand brings a mouse: in more than one step. XWayland
        sends a press that follows the one motion which brought the pointer onto a window elsewhere (the
        window gets a LeaveNotify instead); a mouse never moves in one step."""
        if self.pointer is None:
            raise TestFailure("no pointer at Sway's seat: hold a virtual pointer (tools/wlpointer) first")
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


# --- X servers with a real window manager --------------------------------------------------------------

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

    def program_env(self, **extra):
        return dict(self.env, **extra)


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


WAYLAND = {"kde": KdeWayland, "gnome": GnomeWayland}
# Wayland compositors without desktop portals, their programs run as the tests' unprivileged user.
WLROOTS = {"sway": Sway}
X11 = {"openbox": Openbox, "kwin-x11": KwinX11, "mutter-x11": MutterX11, "i3": I3}
