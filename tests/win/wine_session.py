"""A private desktop for the Windows tests: the virtual display with openbox that tools/with-xvfb.sh gives
(the one the tests run under, or one it starts for the session alone), and a fresh wine prefix in a
temporary folder, made by the wine that runs the build under test: Debian's wine64 for the 64-bit build,
Debian 13's 32-bit wine on qemu-i386 for the 32-bit one (tools/wine32-folder.sh). Everything started here is
ended by its process id, and the prefix's wineserver with `wineserver -k`; every wait is bounded."""

import os
import select
import shutil
import subprocess
import tempfile
import time

WITH_XVFB = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "tools", "with-xvfb.sh"))


def wait_until(predicate, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


class Wine:
    """A wine to run one build's programs in: its loader and wineserver, the prefix's architecture, and
    whether its 32-bit code runs under emulation (its times then say nothing of the program's)."""

    def __init__(self, name, loader, server, arch, emulated):
        self.name = name
        self.loader = loader
        self.server = server
        self.arch = arch
        self.emulated = emulated
        # Every step under emulation takes several times as long: the waits grow with it.
        self.slowness = 4 if emulated else 1

    def present(self):
        return os.path.exists(self.loader) and os.path.exists(self.server)


WINE64 = Wine("wine64", "/usr/lib/wine/wine64", "/usr/lib/wine/wineserver", "win64", emulated=False)


def wine32(folder):
    """Debian 13's 32-bit wine unpacked in the folder (tools/wine32-folder.sh): its loader starts every wine
    process under qemu-i386, and its wineserver is the 64-bit one of the same wine version."""
    return Wine("wine32 on qemu-i386", os.path.join(folder, "usr", "lib", "wine", "wine"),
                os.path.join(folder, "usr", "lib", "wine", "wineserver"), "win32", emulated=True)


class WineSession:
    def __init__(self, wine=WINE64):
        self.wine = wine
        self.processes = []
        self.folder = tempfile.mkdtemp(prefix="tavrel-wine-")
        self.display = None

    def __enter__(self):
        try:
            self._start_display()
            self.env = dict(os.environ, DISPLAY=self.display, WINEPREFIX=os.path.join(self.folder, "prefix"),
                            WINEARCH=self.wine.arch, WINESERVER=self.wine.server, WINEDEBUG="-all",
                            WINEDLLOVERRIDES="mscoree,mshtml=")
            started = time.monotonic()
            subprocess.run([self.wine.loader, "wineboot", "-i"], env=self.env, timeout=180 * self.wine.slowness,
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            print("%s: prefix made in %.1f s on display %s" % (self.wine.name, time.monotonic() - started,
                                                                self.display))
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
        """A program run to its end; the timeout is the native one, grown under emulation."""
        return subprocess.run([self.wine.loader] + args, env=self.env, timeout=timeout * self.wine.slowness,
                              capture_output=True, text=True)

    def start(self, args, **kwargs):
        process = subprocess.Popen([self.wine.loader] + args, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, timeout=20,
                              capture_output=True, text=True).stdout.strip()

    def close(self):
        if getattr(self, "env", None):
            subprocess.run([self.wine.server, "-k"], env=self.env, timeout=30, stdout=subprocess.DEVNULL,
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
