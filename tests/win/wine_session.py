"""A private desktop for the Windows tests: our own Xvfb on a free display with openbox, and a fresh wine
prefix in a temporary folder. Everything started here is ended by its process id, and the prefix's
wineserver with `wineserver -k`; every wait is bounded."""

import os
import shutil
import subprocess
import tempfile
import time

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"


def free_display(first=143, last=240):
    for n in range(first, last):
        if not os.path.exists("/tmp/.X%d-lock" % n) and not os.path.exists("/tmp/.X11-unix/X%d" % n):
            return n
    raise RuntimeError("no free X display")


def wait_until(predicate, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


class WineSession:
    def __init__(self):
        self.processes = []
        self.folder = tempfile.mkdtemp(prefix="tavrel-wine-")
        self.display = None

    def __enter__(self):
        try:
            self._start_display()
            self.env = dict(os.environ, DISPLAY=":%d" % self.display, WINEPREFIX=os.path.join(self.folder, "prefix"),
                            WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
            started = time.monotonic()
            subprocess.run([WINE, "wineboot", "-i"], env=self.env, timeout=180, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            print("wine: prefix made in %.1f s on display :%d" % (time.monotonic() - started, self.display))
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start_display(self):
        for _ in range(5):
            self.display = free_display()
            xvfb = subprocess.Popen(["Xvfb", ":%d" % self.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if wait_until(lambda: os.path.exists("/tmp/.X11-unix/X%d" % self.display) or xvfb.poll() is not None, 10) \
                    and xvfb.poll() is None:
                self.processes.append(xvfb)
                break
            xvfb.kill()
            xvfb.wait(5)
        else:
            raise RuntimeError("Xvfb did not start")
        openbox = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=":%d" % self.display),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(openbox)
        time.sleep(0.5)

    def path(self, name):
        """A file in the session's folder, as wine names it."""
        return os.path.join(self.folder, name)

    @staticmethod
    def windows_path(unix_path):
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    def run(self, args, timeout):
        return subprocess.run([WINE] + args, env=self.env, timeout=timeout, capture_output=True, text=True)

    def start(self, args, **kwargs):
        process = subprocess.Popen([WINE] + args, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, timeout=20,
                              capture_output=True, text=True).stdout.strip()

    def close(self):
        if getattr(self, "env", None):
            subprocess.run([WINESERVER, "-k"], env=self.env, timeout=30, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(5)
        self.processes = []
        shutil.rmtree(self.folder, ignore_errors=True)
