"""A private desktop for the Windows tests: the virtual display with openbox that tools/with-xvfb.sh gives
(the one the tests run under, or one it starts for the session alone), and a fresh wine prefix in a
temporary folder. Everything started here is ended by its process id, and the prefix's wineserver with
`wineserver -k`; every wait is bounded."""

import os
import select
import shutil
import subprocess
import tempfile
import time

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
WITH_XVFB = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "tools", "with-xvfb.sh"))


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
            self.env = dict(os.environ, DISPLAY=self.display, WINEPREFIX=os.path.join(self.folder, "prefix"),
                            WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
            started = time.monotonic()
            subprocess.run([WINE, "wineboot", "-i"], env=self.env, timeout=180, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            print("wine: prefix made in %.1f s on display %s" % (time.monotonic() - started, self.display))
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start_display(self):
        """The display of tools/with-xvfb.sh: the one this run is under, or one held for the session by a
        with-xvfb.sh of its own that ends when its standard input closes."""
        self.display = os.environ.get("TAVREL_TEST_DISPLAY")
        if self.display:
            return
        holder = subprocess.Popen([WITH_XVFB, "sh", "-c", 'echo "$DISPLAY"; exec cat >/dev/null'],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.processes.append(holder)
        ready, _, _ = select.select([holder.stdout], [], [], 60)
        self.display = holder.stdout.readline().strip() if ready else ""
        if not self.display:
            raise RuntimeError("tools/with-xvfb.sh gave no display")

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
            if process.stdin:
                process.stdin.close()  # the display's holder ends its display
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    pass
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(5)
        self.processes = []
        shutil.rmtree(self.folder, ignore_errors=True)
