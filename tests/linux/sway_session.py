"""The real Tavrel program on a real wlroots compositor, as the Sway tests and the benchmark drive it:
Sway headless (desktops.Sway, or Debian 13's Sway110: no input device, no portal, XWayland on, run as the tests' unprivileged
user), the test's own pointer at the compositor (tools/wlpointer, a virtual pointer like the program's),
keys at the compositor through wtype (a virtual keyboard), the recording windows, and the program; all
ended in reverse order by their process ids, the desktop last.
"""
import os
import select
import subprocess
import time

import desktop_session
import desktops
import xsession
from xsession import TestFailure, check, wait_for


class Tools:
    """Where the programs under test are."""

    def __init__(self, tavrel, xrecorder, wlrecorder, wlpointer):
        self.tavrel, self.xrecorder, self.wlrecorder, self.wlpointer = tavrel, xrecorder, wlrecorder, wlpointer


class WlPointer:
    """tools/wlpointer: a virtual pointer of the test's own at the compositor, moved and pressed on command;
    each command is answered once the compositor has handled it."""

    def __init__(self, desktop, wlpointer):
        self.desktop = desktop
        self.popen = subprocess.Popen(desktop.as_user([wlpointer]), env=desktop.env, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1)
        self._answer("ready")

    def _answer(self, wanted, timeout=10):
        ready, _, _ = select.select([self.popen.stdout], [], [], timeout)
        line = self.popen.stdout.readline().strip() if ready else ""
        if line != wanted:
            raise TestFailure(f"wlpointer said {line!r} where {wanted!r} was due")

    def command(self, line):
        self.popen.stdin.write(line + "\n")
        self.popen.stdin.flush()
        self._answer("ok")

    def move_to(self, x, y):
        self.command(f"move {x} {y} {self.desktop.width} {self.desktop.height}")

    def click(self, button=1):
        self.command(f"click {button}")

    def close(self):
        if self.popen.poll() is None:
            self.popen.stdin.close()
            try:
                self.popen.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait(timeout=5)
        self.popen.stdout.close()


class Session:
    """Sway with the program on it. `config` adds lines to Sway's configuration."""

    def __init__(self, workdir, tools, config=(), kind="sway"):
        self.workdir, self.tools = workdir, tools
        self.desktop = desktops.WLROOTS[kind](workdir, config)
        self.closers = []
        self.tavrel = None
        try:
            self.desktop.start()
            # The X tools and recording windows started from here are the desktop's: they end with it.
            os.environ.update({k: self.desktop.env[k] for k in ("DISPLAY", desktops.MARK)})
            os.environ.pop("XAUTHORITY", None)
            self.pointer = WlPointer(self.desktop, tools.wlpointer)
            self.closers.append(self.pointer.close)
        except BaseException:
            self.stop()
            raise

    def start(self, env=None, said="Wayland virtual pointer"):
        """The program, as the desktop's user, once it has said which desktop services it chose."""
        self.tavrel = xsession.Tavrel(self.tools.tavrel, prefix=self.desktop.as_user([]),
                                      env=env or self.desktop.program_env(), start_timeout=20,
                                      output=os.path.join(self.workdir, "tavrel.out"))
        self.closers.append(self.tavrel.stop)
        wait_for(lambda: "desktop services:" in self.stderr(), 10, "the program's choice of desktop services")
        check(said in self.stderr(), f"the program chose other desktop services: {self.stderr()!r}")
        return self.tavrel

    def stderr(self):
        with open(os.path.join(self.workdir, "tavrel.out")) as out:
            return out.read()

    def configure(self, **settings):
        desktop_session.configure(self.tavrel, **settings)

    def x_recorder(self):
        """xrecorder on XWayland (Sway places it)."""
        recorder = xsession.Recorder(self.tools.xrecorder, self.workdir)
        self.closers.append(recorder.stop)
        return recorder

    def wayland_recorder(self):
        """wlrecorder, a native Wayland window: only input through the compositor reaches it."""
        recorder = desktop_session.WaylandRecorder(self.tools.wlrecorder, self.desktop, self.workdir,
                                                   getattr(self.desktop, "native_maximized", False))
        self.closers.append(recorder.stop)
        return recorder

    def point_at(self, recorder, title):
        """The compositor's pointer into the recording window, near its bottom-right corner (the program's
        own window may float over its middle), shown by a click of the test's own."""
        for _ in range(5):
            # Sway gives the window its place before the window has drawn itself at that size: a click
            # there before it has lands nowhere, and is tried again.
            x, y, width, height = wait_for(lambda: self.desktop.window_rect(title), 10, f"Sway to place {title}")
            before = len(recorder.events())
            self.pointer.move_to(x + width - 40, y + height - 40)
            self.pointer.click()
            try:
                wait_for(lambda: len(recorder.events()) >= before + 2, 2, f"the test's own click in {title}")
                return
            except TestFailure:
                pass
        raise TestFailure(f"the test's own clicks did not reach {title}")

    def toggle(self, env=None):
        """tavrel --toggle as the desktop's user, without an X display; its CompletedProcess."""
        env = dict(env or self.desktop.env)
        env.pop("DISPLAY", None)
        return self.desktop.run(self.tools.tavrel, "--toggle", env=env, timeout=20)

    def toggle_until(self, running, settle=3.0):
        """tavrel --toggle until the program shows the wanted state; returns the number of requests. One
        request is one toggle: the next is sent only once the last had time to show."""
        wanted = self.running if running else self.idle
        for asked in range(1, 4):
            result = self.toggle()
            check(result.returncode == 0, f"tavrel --toggle failed: {result.stderr!r}")
            try:
                wait_for(wanted, settle, "the toggle")
                return asked
            except TestFailure:
                pass
        raise TestFailure(f"tavrel --toggle did not {'start' if running else 'stop'} the click run")

    def hold_keyboard(self):
        """A virtual keyboard held for the rest of the session. A headless seat has no keyboard: the
        first one that comes (each wtype makes its own) reaches the focused window only after its first
        key, which is lost; with one held, every key pressed later reaches it. It replaces XWayland's
        key map, so the program's settings are made before."""
        self.desktop.spawn("keyboard", ["wtype", "-s", "100000000"])
        self.desktop.wait_for_keyboard()

    def tap_key(self, key="F9", held_ms=60):
        """A key pressed and released at the compositor, through a virtual keyboard (wtype)."""
        result = self.desktop.run("wtype", "-P", key, "-s", str(held_ms), "-p", key)
        check(result.returncode == 0, f"wtype failed: {result.stderr!r}")

    def running(self):
        """A run is going: the program shows its indicator."""
        return self.tavrel.indicator() is not None

    def idle(self):
        return self.tavrel.indicator() is None

    def stop(self):
        for close in reversed(self.closers):
            try:
                close()
            except Exception as error:  # the rest must still be ended
                print(f"note: while ending the session: {error!r}")
        self.desktop.stop()
