"""What every headless desktop of the tests shares: a folder of its own with a private session bus and
runtime folder and its own home, the mark every process it starts carries in its environment (and every
service its bus starts for it), and the end of each marked process by its id at stop(), whatever
re-parented it. Nothing here touches the machine's own session.

A desktop's programs come from the host (Debian 12) or from a Debian tree beside it (`system`, see
debian13.py): as_user() turns a command into the one that runs it there, as the desktop's user.
"""
import os
import pwd
import re
import signal
import subprocess
import time

from xsession import wait_for

MARK = "TAVREL_TEST_DESKTOP"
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
    # Whether the list of the windows it manages (its own view, or _NET_CLIENT_LIST) can be read as its
    # word: wlroots' window manager for XWayland lists, now and then, a window it leaves alone.
    lists_managed_windows = True
    width, height = 1280, 1024

    # Where its programs come from: None for the host's own, else a Debian tree (debian13.Tree).
    system = None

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
        if self.system is not None:
            self.system = self.system.namespace(self)  # one mount namespace for all the desktop's programs
        self.logs = {}
        self.spawned = []  # every process spawn() started, ended at stop() if the mark did not end it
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
        """A process of this desktop, as its user, its output in a log of its own."""
        log = open(os.path.join(self.workdir, f"{name}.log"), "w")
        self.logs[name] = log.name
        try:
            process = subprocess.Popen(self.as_user(command), env=env or self.env, stdout=log,
                                       stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, cwd=self.workdir,
                                       pass_fds=pass_fds)
        finally:
            log.close()
        self.spawned.append(process)
        return process

    def as_user(self, command):
        """The command as this desktop's programs run: from its system, as its user (root here; Sway's
        user is another)."""
        return self.system.command(command) if self.system else list(command)

    def system_file(self, path):
        """Where a file of the desktop's system is seen from the host."""
        return self.system.path + path if self.system else path

    def run(self, *command, timeout=10, env=None):
        """A short command of the desktop's user on this desktop; its CompletedProcess."""
        return subprocess.run(self.as_user(command), env=env or self.env, capture_output=True, text=True,
                              timeout=timeout, check=False)

    def program_env(self, **extra):
        """A program's environment on this desktop, as a session of it gives one."""
        return dict(self.env, **extra)

    def kill_compositor(self):
        """Kills the compositor as a crash would (its XWayland and its Wayland clients go with it)."""
        os.kill(self.compositor.pid, signal.SIGKILL)
        self.compositor.wait(timeout=10)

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
        # What this desktop started itself is ended by its own id too: once, a Sway of a benchmark under
        # load outlived the end of its marked processes (not seen again), and ran on after the run.
        for process in self.spawned:
            if process.poll() is None:
                process.kill()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    print(f"note: {process.args[0]} ({process.pid}) did not end when killed")
        doc = os.path.join(self.runtime, "doc")
        if os.path.ismount(doc):  # the document portal's FUSE folder
            subprocess.run(["fusermount3", "-u", "-z", doc], check=False, capture_output=True, timeout=10)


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
