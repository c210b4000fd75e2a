#!/usr/bin/python3
"""make run ended with Ctrl+C, as a person ends it: tools/run-linux.sh, which make run starts, run in a
terminal of its own (a pseudo-terminal, the script's session and foreground process group), its window
awaited, then Ctrl+C typed into that terminal, whose line discipline sends SIGINT to the whole foreground
process group, as a real terminal does. Read back: what the terminal showed and how the script (or make
around it) ended. The program must end before its virtual display (Qt says "The X11 connection broke"
when the display goes first), nothing shown may read as a failure, make must report no error, and no
process of the run may be left behind.

Each case runs in a fresh session with its own terminal: the script without a display (it starts Xvfb
with openbox itself), the same under make with the Makefile's recipe line, and the script on the display
this test runs under (ctest runs it under tools/with-xvfb.sh). Usage:
    run_interrupted.py --tavrel T [TEST...]
"""
import argparse
import errno
import os
import pty
import re
import signal
import sys
import threading
import time

import xsession
from xsession import check, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
RUN_LINUX = os.path.normpath(os.path.join(HERE, "..", "..", "tools", "run-linux.sh"))
ARGS = None
FIGURES = []
# What would read as a failure in the terminal: make's own error line, a shell's report of a killed job,
# Qt's word for a display that died under the program.
FAILURE_WORDS = re.compile(r"\*\*\*|error|broke|die\?|Terminated|Killed|Interrupt|Aborted", re.IGNORECASE)


class Terminal:
    """A command in a new session on a pseudo-terminal of its own, everything it shows collected."""

    def __init__(self, command, env):
        self.output = b""
        self.status = None
        self.pid, self.master = pty.fork()
        if self.pid == 0:  # the child: session leader, the terminal its controlling one
            try:
                os.execvpe(command[0], command, env)
            finally:
                os._exit(127)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                chunk = os.read(self.master, 4096)
            except OSError as error:  # EIO once no process holds the terminal any longer
                if error.errno != errno.EIO:
                    raise
                return
            if not chunk:
                return
            self.output += chunk

    def text(self):
        return self.output.decode(errors="replace").replace("\r\n", "\n")

    def ctrl_c(self):
        """Ctrl+C typed at the terminal: its line discipline signals the foreground process group."""
        os.write(self.master, b"\x03")

    def wait(self, timeout):
        """The command's wait status once it has ended and the terminal is closed, or None."""
        deadline = time.monotonic() + timeout
        while self.status is None and time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
            else:
                time.sleep(0.02)
        self.reader.join(max(0.0, deadline - time.monotonic()))
        return self.status

    def close(self):
        if self.status is None:
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.wait(5)
        os.close(self.master)


def process_table():
    """{pid: (parent pid, command name)} of every process now."""
    table = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    text = stat.read()
            except OSError:
                continue
            name = text[text.index("(") + 1:text.rindex(")")]
            fields = text[text.rindex(")") + 2:].split()
            if fields[0] != "Z":
                table[int(entry)] = (int(fields[1]), name)
    return table


def descendants(root):
    """{pid: command name} of the processes below root, whatever their session or process group."""
    table = process_table()
    found, frontier = {}, [root]
    while frontier:
        parent = frontier.pop()
        for pid, (ppid, name) in table.items():
            if ppid == parent and pid not in found:
                found[pid] = name
                frontier.append(pid)
    return found


def ended(pid):
    """Whether a process is gone or is only a zombie waiting to be reaped."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            text = stat.read()
    except OSError:
        return True
    return text[text.rindex(")") + 2] == "Z"


def watch_ends(pids, timeout):
    """{pid: seconds after now at which it ended}, polled every 2 ms, for those that end in time."""
    began = time.monotonic()
    ends = {}
    while len(ends) < len(pids) and time.monotonic() - began < timeout:
        for pid in pids:
            if pid not in ends and ended(pid):
                ends[pid] = time.monotonic() - began
        time.sleep(0.002)
    return ends


def interrupted_run(workdir, command, headless):
    """Runs command in a terminal of its own until the program's window shows, types Ctrl+C, and returns
    (what the terminal showed, the wait status, {name: seconds to its end after Ctrl+C}). Fails when a
    process of the run outlives it."""
    env = dict(os.environ, TERM="dumb")
    env.pop("TAVREL_HEADLESS", None)
    if headless:
        env.pop("DISPLAY", None)
        env.pop("TAVREL_TEST_DISPLAY", None)
    terminal = Terminal(command, env)
    wanted = {"tavrel", "Xvfb", "openbox"} if headless else {"tavrel"}

    def all_running():
        under = descendants(terminal.pid)
        under[terminal.pid] = process_table().get(terminal.pid, (0, ""))[1]  # a script may exec the program
        found = {pid: name for pid, name in under.items() if name in wanted}
        return found if set(found.values()) == wanted else None

    try:
        running = wait_for(all_running, 30, f"{sorted(wanted)} to run under the script")
        if headless:
            wait_for(lambda: "Ctrl+C ends it." in terminal.text(), 30,
                     f"the script to say the window is up: it showed {terminal.text()!r}")
        else:
            wait_for(lambda: xsession.x("xdotool", "search", "--onlyvisible", "--pid",
                                        str(next(p for p, n in running.items() if n == "tavrel"))).strip(),
                     30, "the program's window")
        time.sleep(0.5)  # the window settled, as a person would see it before pressing Ctrl+C
        others = set(descendants(terminal.pid)) - set(running)
        terminal.ctrl_c()
        ends = watch_ends(list(running), 20)
        status = terminal.wait(20)
        check(status is not None, f"{command[0]} had not ended 20 s after Ctrl+C: {terminal.text()!r}")
        left = {pid: name for pid, name in {**running, **descendants(terminal.pid)}.items()
                if pid not in ends and not ended(pid)}
        left.update({pid: "?" for pid in others if not ended(pid)})
        check(not left, f"still running after the run ended: {left}")
        return terminal.text(), status, {running[pid]: seconds for pid, seconds in ends.items()}
    finally:
        terminal.close()


def describe(status):
    if os.WIFSIGNALED(status):
        return f"killed by {signal.Signals(os.WTERMSIG(status)).name}"
    return f"exit {os.WEXITSTATUS(status)}"


def check_quiet_end(shown, status, ends, expected_statuses, what):
    lines = [line for line in shown.splitlines() if line.strip()]
    FIGURES.append(f"{what}: {describe(status)}; the program ended {ends.get('tavrel', 0) * 1000:.0f} ms after "
                   f"Ctrl+C" + (f", the display {ends['Xvfb'] * 1000:.0f} ms" if "Xvfb" in ends else "")
                   + f"; the terminal showed {lines}")
    failures = [line for line in lines if FAILURE_WORDS.search(line)]
    check(not failures, f"{what}: the terminal showed what reads as a failure: {failures}")
    check(describe(status) in expected_statuses, f"{what}: {describe(status)}, where "
          f"{' or '.join(expected_statuses)} was the end; the terminal showed {lines}")
    if "Xvfb" in ends:
        program = ends.get("tavrel", float("inf"))
        check(program <= ends["Xvfb"] and program <= ends.get("openbox", float("inf")),
              f"{what}: the virtual display ended before the program: {ends}")


def test_ctrlC_withoutADisplay_theProgramEndsThenItsDisplay_andTheScriptExits0(workdir):
    """The script alone, as make runs it, with no display: it starts Xvfb with openbox, then the program.
    Ctrl+C ends the program first, then the display; the script ends with 0: an ordinary end."""
    shown, status, ends = interrupted_run(workdir, [RUN_LINUX, ARGS.tavrel], headless=True)
    check_quiet_end(shown, status, ends, ["exit 0"], "run-linux.sh without a display")


def test_ctrlC_onMakeRun_makeReportsNoError(workdir):
    """The script under make, with the recipe line of make run: make gets the terminal's SIGINT too, and
    must report nothing (GNU make says "*** [...] Error N" or "Interrupt" for a recipe that failed or was
    killed); make itself then ends as any program ended by Ctrl+C does, by the signal, or with 0."""
    makefile = os.path.join(workdir, "Makefile")
    with open(makefile, "w") as out:
        out.write(f".PHONY: run\nrun:\n\t{RUN_LINUX} {ARGS.tavrel}\n")
    shown, status, ends = interrupted_run(workdir, ["make", "--no-print-directory", "-f", makefile, "run"],
                                          headless=True)
    check_quiet_end(shown, status, ends, ["exit 0", "killed by SIGINT"], "make run without a display")


def test_ctrlC_onADisplay_theProgramEnds_andTheScriptExits0(workdir):
    """With a display (the one this test runs under), the script opens the window there; Ctrl+C ends the
    program and the script with 0."""
    if not os.environ.get("DISPLAY"):
        print("  (no display here: this case needs tools/with-xvfb.sh around the test)")
        return
    shown, status, ends = interrupted_run(workdir, [RUN_LINUX, ARGS.tavrel], headless=False)
    check_quiet_end(shown, status, ends, ["exit 0"], "run-linux.sh on a display")


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tavrel", required=True)
    parser.add_argument("tests", nargs="*", help="run only the tests whose names contain one of these")
    ARGS = parser.parse_args()
    ARGS.tavrel = os.path.abspath(ARGS.tavrel)
    return xsession.run_tests(xsession.tests_of(globals()), FIGURES, "tavrel-run-interrupted-", ARGS.tests,
                              needs_window_manager=False)


if __name__ == "__main__":
    sys.exit(main())
