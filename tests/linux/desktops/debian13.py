"""The Debian 13 (trixie) tree beside the Debian 12 host (tools/debian13-tree.sh): its desktops' programs run
inside it, in a mount namespace of the desktop's own that holds the tree's proc, /sys, /dev, the host's
/tmp (the desktops' folders, sockets and logs) and this checkout (the program and the tools built in the
tree, build/debian13), at the same paths as on the host. One namespace for all of a desktop's programs:
KWin tells a program by the path of its executable, and a path read across two namespaces is not the one
a program inside sees. The tree is made when missing (ten minutes or so)."""
import os
import subprocess
import time

from xsession import TestFailure, wait_for

CHECKOUT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
TREE_TOOL = os.path.join(CHECKOUT, "tools", "debian13-tree.sh")


class Tree:
    """The tree, made or brought up to its package list once per test program."""

    def __init__(self):
        made = subprocess.run([TREE_TOOL, "ensure"], capture_output=True, text=True, timeout=3600, check=False)
        if made.returncode != 0:
            raise TestFailure(f"no Debian 13 tree: {made.stderr[-3000:]}")
        self.path = made.stdout.strip().splitlines()[-1]

    def command(self, command):
        """The command as it runs inside the tree, in a mount namespace of its own (the same process:
        every step executes the next)."""
        return [TREE_TOOL, "run", "--bind", CHECKOUT, "--", *command]

    def namespace(self, desktop):
        return Namespace(self, desktop)

    def add_user(self, name, uid, gid):
        """The host's user in the tree's own user database, by the same ids: programs of that user in the
        tree (Sway's XWayland, its bus) look it up. Another test may add it at the same moment."""
        with open(os.path.join(self.path, "etc", "passwd")) as users:
            if any(line.split(":")[2:3] == [str(uid)] for line in users):
                return
        for command in (["groupadd", "--system", "--gid", str(gid), name],
                        ["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                         "/usr/sbin/nologin", "--uid", str(uid), "--gid", str(gid), name]):
            subprocess.run(self.command(command), capture_output=True, timeout=60, check=False)


class Namespace:
    """A desktop's mount namespace in the tree: a process that holds it (marked as the desktop's, so it
    ends with the desktop), and every command entered into it, rooted in the tree."""

    def __init__(self, tree, desktop):
        self.tree, self.desktop, self.path = tree, desktop, tree.path
        self.holder = None

    def command(self, command):
        if self.holder is None:
            self._hold()
        # nsenter changes to the folder before it changes the root: the tree's own folder is "/" inside.
        return ["nsenter", f"--target={self.holder}", "--mount", "--root", f"--wd={self.path}", "--", "sh", "-c",
                'cd "$0" 2>/dev/null || cd /; exec "$@"', os.getcwd(), *command]

    def _hold(self):
        holder = subprocess.Popen(self.tree.command(["sleep", "1000000"]), env=self.desktop.env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def holding():
            if holder.poll() is not None:
                raise TestFailure("the Debian 13 tree's namespace ended at start")
            with open(f"/proc/{holder.pid}/comm") as comm:
                return comm.read().strip() == "sleep"

        wait_for(holding, 20, "the Debian 13 tree's namespace", step=0.02)
        time.sleep(0.05)
        self.holder = holder.pid
        self._popen = holder  # reaped when the desktop ends it


_TREE = []


def tree():
    if not _TREE:
        _TREE.append(Tree())
    return _TREE[0]
