#!/usr/bin/env python3
"""Benchmarks of the x86-64 Windows program under wine64 on its own Xvfb: a "Very Fast" run that stops
itself after the given time, its clicks landing in our Win32 click target; and both .exe sizes.

Prints one JSON object. Every process started here is ended by its id (WineSession)."""
import argparse
import contextlib
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "win"))
import run_win_tests as win  # noqa: E402  (the Windows tests' program driver and paths)
from wine_session import WineSession, wait_until  # noqa: E402


def very_fast_run(session, seconds):
    """LDOWN times (ms, the target's performance counter) of one run that stops itself."""
    target_log = session.path("clicks-%d.log" % time.monotonic_ns())
    target = session.start([win.exe("win64", "tools", "win_click_target", "tavrel_win_click_target.exe"),
                   session.windows_path(target_log), "40", "600", "380", "300"])
    wait_until(lambda: os.path.exists(target_log) and "READY" in open(target_log).read(), 20)
    app = win.Tavrel(session, target_log)
    program = session.start([win.exe("win64", "platform", "win32", "Tavrel.exe")])
    try:
        dump = app.probe("wait", 20000)
        app.click(dump, "Label3")  # "more": the limit boxes lie below the collapsed cut
        dump = app.dump()
        app.click(dump, "Combo3")
        session.xdotool("key", "End", "Return")
        time.sleep(0.3)
        # Ended by the click limit: ten clicks a second. (A minutes limit ends a run only when it is a whole
        # number of ticks, which 10 s, 0.16667 minutes, is not; 54 minutes is never reached here.)
        for box, text in (("Text4", "54"), ("Text5", str(seconds * 10))):
            app.click(app.dump(), box)
            session.xdotool("key", "ctrl+a")
            session.xdotool("type", "--delay", "30", text)
            time.sleep(0.3)
        if not app.tap_f9_until(win.running):
            return []
        wait_until(lambda: win.idle(app.probe("state")), seconds + 30, step=0.5)
        time.sleep(0.5)
        return [t / 1000 for name, t in app.events() if name == "LDOWN"]
    finally:
        app.probe("close")
        wait_until(lambda: program.poll() is not None, 10)
        # The next run's clicks must land in the next run's target, not in this one left on top of it.
        target.terminate()
        target.wait(10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=60)
    args = parser.parse_args()
    sys.path.insert(0, HERE)
    from linux_bench import click_figures  # noqa: E402  (the same figures as the Linux runs)

    results = {"sizes": {}}
    for build in ("win32", "win64"):
        path = win.exe(build, "platform", "win32", "Tavrel.exe")
        if os.path.exists(path):
            results["sizes"][build] = {"bytes": os.path.getsize(path), "stripped": win.stripped_size(build, path)}
    runs = {}
    # The session reports on standard output; only the JSON goes there.
    with contextlib.redirect_stdout(sys.stderr), WineSession() as session:
        for _ in range(args.runs):
            presses = very_fast_run(session, args.seconds)
            figures = click_figures(presses, 100)
            print("  wine64 Very Fast: " + ", ".join("%s %.4g" % kv for kv in figures.items()), flush=True)
            for key, value in figures.items():
                runs.setdefault(key, []).append(value)
    results["wine64 Very Fast"] = runs
    json.dump(results, sys.stdout, indent=1)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
