#!/usr/bin/env python3
"""Ten minutes of the real Linux program at "Very Fast", every click counted where it lands.

Runs on the display in DISPLAY with a window manager (make soak starts Xvfb and openbox through
tools/with-xvfb.sh). The program is set as a person would set it: the "Very Fast" preset (a click on
every tick), "Stop after" 10 minutes and a click limit it never reaches, so the run ends by itself on
tick 6000 with 6000 clicks (--minutes sets a shorter try-out), however late a busy machine delivers its ticks. The recording window logs
every button event; the program's resident memory (VmRSS) is sampled every 10 seconds. It fails when the
recorder did not receive 6000 +- 2 press/release pairs or the resident memory grew by 1 MiB or more
between the end of the warm-up and the end of the run. Every process started here is ended by its id.
"""
import argparse
import os
import sys
import time

import xsession
from xsession import (CLICK_LIMIT_BOX, EXPANDED_CLIENT_HEIGHT, MORE_LABEL, PRESET_LIST, TIME_LIMIT_BOX, Recorder,
                      Tavrel, TestFailure, check, geometry, presses, wait_for)

WARM_UP_SECONDS = 60
SAMPLE_SECONDS = 10
GROWTH_LIMIT_KIB = 1024


def soak(args, workdir, report):
    run_ticks = round(args.minutes * 600)  # one click a tick, ten ticks a second
    recorder = Recorder(args.xrecorder, workdir)
    tavrel = Tavrel(args.tavrel)
    try:
        tavrel.click_at(MORE_LABEL)
        wait_for(lambda: geometry(tavrel.main)["height"] == EXPANDED_CLIENT_HEIGHT, 5, "the expanded height")
        tavrel.pick(PRESET_LIST, "End", "Return")           # "Very Fast"
        tavrel.type_into(TIME_LIMIT_BOX, f"{args.minutes:g}")  # selects "Stop after"
        tavrel.type_into(CLICK_LIMIT_BOX, "999999")         # a click limit never reached
        recorder.point_into()
        before = len(recorder.events())
        tavrel.tap_f9_until(running=True)
        started = time.monotonic()
        limit = run_ticks / 10 * 1.5                         # ticks come late on a busy machine
        samples = []                                         # (seconds into the run, VmRSS KiB)
        while tavrel.running_clicks():
            elapsed = time.monotonic() - started
            check(elapsed < limit, f"the run did not stop by itself within {limit:.0f} s")
            rss = tavrel.rss_kib()
            check(rss is not None, "the program ended during the run")
            samples.append((elapsed, rss))
            report(f"{elapsed:6.0f} s  VmRSS {rss} KiB  {len(recorder.events()) - before} button events")
            deadline = started + min(SAMPLE_SECONDS, run_ticks / 200) * len(samples)
            while time.monotonic() < deadline and tavrel.running_clicks():
                time.sleep(0.5)
        run_seconds = time.monotonic() - started
        wait_for(tavrel.idle, 10, "the main window restored after the run")
        time.sleep(1)
        after = tavrel.rss_kib()
        events = recorder.events()[before:]
        clicks = presses(events, 1)
        releases = sum(1 for kind, _, _ in events if kind == "release")
        span = (clicks[-1] - clicks[0]) / 1000 if len(clicks) > 1 else 0
        warm = [rss for at, rss in samples if at >= min(WARM_UP_SECONDS, run_seconds / 2)]
        check(warm, "no sample after the warm-up")
        growth = samples[-1][1] - warm[0]
        report(f"clicks received: {len(clicks)} presses, {releases} releases (asked: {run_ticks})")
        report(f"run: {run_seconds:.1f} s on the clock, {span:.1f} s from the first click to the last")
        report(f"VmRSS: {warm[0]} KiB after the warm-up, {samples[-1][1]} KiB at the end of the run "
               f"(growth {growth:+d} KiB), highest {max(r for _, r in samples)} KiB, {after} KiB after it")
        check(abs(len(clicks) - run_ticks) <= 2 and releases == len(clicks),
              f"{len(clicks)} clicks and {releases} releases where {run_ticks} were asked")
        check(growth < GROWTH_LIMIT_KIB, f"the resident memory grew by {growth} KiB")
    finally:
        tavrel.stop()
        recorder.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for tool in ("tavrel", "xrecorder"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("--xclose", help="not needed here (the program ends by its id)")
    parser.add_argument("--minutes", type=float, default=10, help="the run's length (a try-out may be shorter)")
    parser.add_argument("--out", required=True, help="folder for the report and the recorder's log")
    args = parser.parse_args()
    if not xsession.window_manager_running():
        print("no X display with a window manager (make soak runs this under tools/with-xvfb.sh)")
        return 2
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "soak.txt"), "w") as out:
        def report(line):
            print(line, flush=True)
            out.write(line + "\n")
            out.flush()
        try:
            soak(args, args.out, report)
        except TestFailure as failure:
            report(f"FAILED: {failure}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
