#!/usr/bin/env python3
"""The real Linux program under valgrind's memcheck, through a whole session: start, a short click run
started and stopped with F9, the countdown armed and disarmed, and a close through the window manager.

Runs on the display in DISPLAY with a window manager (make valgrind starts Xvfb and openbox through
tools/with-xvfb.sh). Memcheck writes XML; this script reads it and counts, for the program's own code
(the frame answerable for the error or the allocation lies in the program's executable) and for the
libraries apart: invalid accesses and other errors, and leaks by kind. Qt, fontconfig, GLib and the X libraries keep caches until the process ends
and report some of them as possibly lost; they are counted, not failed. It fails when the program's own
code makes any error or loses any memory definitely, or when the session does not run as asked.
Every process started here is ended by its id; the countdown is disarmed long before its end and its
programs are the system's only by name (the hour it would take never passes).
"""
import argparse
import collections
import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

import xsession
from xsession import (COUNTDOWN_BUTTON, COUNTDOWN_STATUS, EXPANDED_CLIENT_HEIGHT, MORE_LABEL, Recorder, Tavrel,
                      TestFailure, check, geometry, presses, wait_for, x)

# Slow under valgrind: every wait is long, and still bounded.
SETTLE = 3
# Frames that act on behalf of their caller: valgrind's own allocator and the C and C++ runtimes.
ON_BEHALF = ("vgpreload", "libc.so", "libstdc++.so")


def responsible(error):
    """The frame answerable for an error or a leak: the first that is not the allocator or a runtime
    routine called for someone else (a leak is the allocating function's, a bad access the code's that
    made it)."""
    for frame in error.findall("./stack/frame"):
        if not os.path.basename(frame.findtext("obj") or "").startswith(ON_BEHALF):
            return frame
    return None


def describe(frame):
    if frame is None:
        return "?"
    return f"{frame.findtext('fn') or frame.findtext('ip')} ({frame.findtext('file') or frame.findtext('obj')}:" \
           f"{frame.findtext('line') or '?'})"


def read_report(path, program):
    """{'ours'|'libraries': Counter(kind -> count)}, leaks in bytes and records, and the program's own
    errors and definite leaks. The program's own: the answerable frame lies in its executable (which
    holds this tree's code and the header templates it instantiates)."""
    program = os.path.realpath(program)
    counts = {"ours": collections.Counter(), "libraries": collections.Counter()}
    own = []
    for error in ElementTree.parse(path).getroot().iter("error"):
        kind = error.findtext("kind")
        frame = responsible(error)
        side = "ours" if frame is not None and os.path.realpath(frame.findtext("obj") or "") == program \
            else "libraries"
        if kind.startswith("Leak_"):
            leaked = error.find("xwhat/leakedbytes")
            counts[side][kind + " bytes"] += int(leaked.text) if leaked is not None else 0
            counts[side][kind + " records"] += 1
        else:
            counts[side][kind] += 1
        if side == "ours" and (not kind.startswith("Leak_") or kind == "Leak_DefinitelyLost"):
            own.append(f"{kind} at {describe(frame)}")
    return counts, own


def on_screen(tavrel):
    return (geometry(tavrel.main) or {}).get("map") == "IsViewable"


def expand(tavrel):
    """Clicks "more" once the restored window is on screen, again if the click fell before it was."""
    def expanded():
        return (geometry(tavrel.main) or {}).get("height") == EXPANDED_CLIENT_HEIGHT
    for _ in range(3):
        wait_for(lambda: on_screen(tavrel), 30, "the main window on screen")
        time.sleep(SETTLE)
        if expanded():
            break
        tavrel.click_at(MORE_LABEL)
        try:
            wait_for(expanded, 20, "the expanded height")
        except TestFailure:
            continue
    check(expanded(), "'more' did not expand the main window")
    time.sleep(SETTLE)


def session(args, workdir):
    """Drives the program under memcheck; returns its exit status."""
    recorder = Recorder(args.xrecorder, workdir)
    memcheck = ["valgrind", "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=all",
                "--num-callers=40", "--xml=yes", f"--xml-file={args.xml}", "--child-silent-after-fork=yes"]
    started = time.monotonic()
    tavrel = Tavrel(args.tavrel, prefix=memcheck, start_timeout=180, output=args.log)
    try:
        print(f"started under memcheck in {time.monotonic() - started:.0f} s", flush=True)
        recorder.point_into()
        tavrel.tap_f9_until(running=True, settle=SETTLE)
        run_started = time.monotonic()
        wait_for(lambda: len(presses(recorder.events(), 1)) >= 2, 120, "two clicks of the run")
        tavrel.tap_f9_until(running=False, settle=SETTLE)
        print(f"click run: {len(presses(recorder.events(), 1))} clicks in {time.monotonic() - run_started:.0f} s",
              flush=True)

        expand(tavrel)
        idle_status = tavrel.picture_of(COUNTDOWN_STATUS)
        tavrel.click_at(COUNTDOWN_BUTTON)
        wait_for(lambda: tavrel.picture_of(COUNTDOWN_STATUS) != idle_status, 30, "the countdown's status line")
        time.sleep(SETTLE)
        tavrel.click_at(COUNTDOWN_BUTTON)
        wait_for(lambda: tavrel.picture_of(COUNTDOWN_STATUS) == idle_status, 30, "the status line to go")
        print("countdown armed and disarmed", flush=True)

        x(args.xclose, tavrel.main)
        # Memcheck looks for leaks after the program's own end, which takes a while.
        wait_for(lambda: not tavrel.running(), 300, "the program to end")
        return tavrel.popen.returncode
    except TestFailure:
        print(f"pointer: {x('xdotool', 'getmouselocation').strip()}", flush=True)
        # What the screen showed when the session went wrong.
        subprocess.run(["import", "-window", "root", os.path.join(args.out, "screen.png")], capture_output=True,
                       timeout=30, check=False)
        raise
    finally:
        tavrel.stop()
        recorder.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for tool in ("tavrel", "xrecorder", "xclose"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("--out", required=True, help="folder for the XML report and the program's output")
    args = parser.parse_args()
    if not xsession.window_manager_running():
        print("no X display with a window manager (make valgrind runs this under tools/with-xvfb.sh)")
        return 2
    os.makedirs(args.out, exist_ok=True)
    args.xml = os.path.join(args.out, "memcheck.xml")
    args.log = os.path.join(args.out, "memcheck.log")
    workdir = os.path.join(args.out, "session")
    os.makedirs(workdir, exist_ok=True)
    started = time.monotonic()
    try:
        status = session(args, workdir)
        check(status == 0, f"the program ended with status {status}")
    except TestFailure as failure:
        print(f"FAILED: {failure}")
        return 1

    counts, own = read_report(args.xml, args.tavrel)
    print(f"session under memcheck: {time.monotonic() - started:.0f} s; report in {args.xml}")
    for side in ("ours", "libraries"):
        figures = ", ".join(f"{kind} {n}" for kind, n in sorted(counts[side].items())) or "nothing"
        print(f"{'the program' if side == 'ours' else 'the libraries'}: {figures}")
    definitely = counts["ours"]["Leak_DefinitelyLost bytes"]
    errors = sum(n for kind, n in counts["ours"].items() if not kind.startswith("Leak_"))
    print(f"the program's own code: {errors} errors, {definitely} bytes definitely lost")
    for line in own:
        print(f"  {line}")
    return 0 if not own else 1


if __name__ == "__main__":
    sys.exit(main())
