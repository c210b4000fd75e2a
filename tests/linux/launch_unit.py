"""A program started as a desktop's menu starts it: in a systemd unit named after its desktop entry (GNOME:
app-gnome-APPID-PID.scope; Plasma: app-APPID@RANDOM.service), where the desktop portals read a host
program's app id from. No systemd runs here, so the unit is a cgroup of the test's own under that name,
at the place a user's manager keeps its units (user.slice/user-UID.slice/user@UID.service/app.slice/), in
every hierarchy the machine mounts that names units (the unified one, and systemd's own where the older
hierarchies are mounted beside it). The program moves itself there before it starts (a shell that then
executes it, keeping its process id); the cgroups are removed when the unit ends. Needs root."""
import os
import secrets

APP_ID = "org.tavrel.Tavrel"


def hierarchies():
    """The mounted cgroup hierarchies that name a process's unit: cgroup2, and the v1 name=systemd one."""
    found = []
    with open("/proc/self/mounts") as mounts:
        for line in mounts:
            _, path, kind, options = line.split()[:4]
            if kind == "cgroup2" or (kind == "cgroup" and "name=systemd" in options.split(",")):
                found.append(path)
    return found


def unit_name(desktop, app_id=APP_ID):
    """The unit's name as the desktop's launcher makes it."""
    if desktop == "gnome":
        return f"app-gnome-{app_id}-{os.getpid()}.scope"
    return f"app-{app_id}@{secrets.token_hex(4)}.service"


class LaunchUnit:
    """The cgroups of one unit; wrap() gives the command that starts a program in it."""

    def __init__(self, desktop, app_id=APP_ID):
        self.name = unit_name(desktop, app_id)
        relative = os.path.join("user.slice", f"user-{os.getuid()}.slice", f"user@{os.getuid()}.service",
                                "app.slice", self.name)
        self.created = []
        self.folders = []
        for root in hierarchies():
            folder = os.path.join(root, relative)
            parts = relative.split(os.sep)
            for depth in range(1, len(parts) + 1):
                path = os.path.join(root, *parts[:depth])
                if not os.path.isdir(path):
                    os.mkdir(path)
                    self.created.append(path)
            self.folders.append(folder)
        if not self.folders:
            raise OSError("no cgroup hierarchy here names a process's unit")

    def wrap(self, command):
        """The command, run from inside the unit: a shell moves itself there, then becomes the command."""
        moves = "; ".join(f'echo $$ > "{folder}/cgroup.procs"' for folder in self.folders)
        return ["sh", "-c", f'{moves} && exec "$@"', "launch-unit", *command]

    def remove(self):
        """Removes the cgroups made for the unit, once its processes have ended."""
        for path in reversed(self.created):
            try:
                os.rmdir(path)
            except OSError:
                pass  # still in use, or another test's
