#!/usr/bin/env python3
"""Benchmarks of the real Linux program on a private X server, side by side with baselines measured in
the same run on the same recording window. Run under tools/with-xvfb.sh (bench/run_benchmarks.py does).

Prints one JSON object: for each figure, every run's value. Every wait is bounded and every process
started here is ended by its id. No countdown is ever armed."""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "linux"))
import xsession as xs  # noqa: E402  (the end-to-end tests' X helpers: recorder, program, windows)

TOOLS = None  # the command-line paths of the programs


def grid_deviation(times, period):
    """Each time's distance from the nearest point of a fixed grid of the period (ms), the grid placed
    where it fits best. A lost period shows in the count and the run length, not here."""
    if len(times) < 2:
        return []
    offsets = [((t - times[0] + period / 2) % period) - period / 2 for t in times]
    phase = statistics.median(offsets)
    return [abs(((o - phase + period / 2) % period) - period / 2) for o in offsets]


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))] if ordered else float("nan")


def click_figures(presses, period):
    deviations = grid_deviation(presses, period)
    return {
        "clicks": len(presses),
        "run_s": (presses[-1] - presses[0] + period) / 1000 if presses else 0.0,
        "dev_p50_ms": percentile(deviations, 0.50),
        "dev_p99_ms": percentile(deviations, 0.99),
        "dev_max_ms": max(deviations) if deviations else float("nan"),
        # How far the last press ended up from where a clock that never slips would have put it.
        "drift_ms": presses[-1] - presses[0] - period * (len(presses) - 1) if presses else float("nan"),
    }


def tavrel_click_run(workdir, preset_keys, double, seconds):
    """The presses of a "Stop after" run of the real program, started by F9. A run that recorded
    nothing (the settings did not take on a loaded machine) is tried once more, and said so."""
    presses = one_click_run(workdir, preset_keys, double, seconds)
    if not presses:
        print("  (no click recorded: trying the run once more)", file=sys.stderr, flush=True)
        presses = one_click_run(workdir, preset_keys, double, seconds)
    return presses


def one_click_run(workdir, preset_keys, double, seconds):
    recorder = xs.Recorder(TOOLS.xrecorder, tempfile.mkdtemp(dir=workdir))
    tavrel = xs.Tavrel(TOOLS.tavrel)
    try:
        tavrel.click_at(xs.MORE_LABEL)
        xs.wait_for(lambda: xs.geometry(tavrel.main)["height"] == xs.EXPANDED_CLIENT_HEIGHT, 3, "expanded")
        if preset_keys:
            tavrel.pick(xs.PRESET_LIST, *preset_keys)
        if double:
            tavrel.pick(xs.ACTION_LIST, "End", "Return")
        tavrel.type_into(xs.TIME_LIMIT_BOX, f"{seconds / 60:g}")
        tavrel.type_into(xs.CLICK_LIMIT_BOX, "1000000")
        recorder.point_into()
        tavrel.tap_f9_until(running=True)
        xs.wait_for(tavrel.idle, seconds + 30, "the run to stop itself")
        time.sleep(0.5)
        presses = [ms for kind, button, ms in recorder.events() if kind == "press" and button == 1]
        return presses
    finally:
        tavrel.stop()
        recorder.stop()


def baseline_click_run(workdir, command):
    recorder = xs.Recorder(TOOLS.xrecorder, tempfile.mkdtemp(dir=workdir))  # a log of its own
    try:
        recorder.point_into()
        subprocess.run(command, timeout=200, check=True, capture_output=True)
        time.sleep(0.5)
        return [ms for kind, button, ms in recorder.events() if kind == "press" and button == 1]
    finally:
        recorder.stop()


def cpu_seconds(pid):
    """CPU time of every thread of the process, in nanoseconds' precision (the scheduler's own count;
    /proc/PID/stat counts in clock ticks of 10 ms, too coarse for an idle minute)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except OSError:
            pass  # a thread that ended meanwhile
    return total / 1e9


def rss_kib(pid, field="VmRSS:"):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


def visible_window(name):
    return xs.x("xdotool", "search", "--onlyvisible", "--name", f"^{name}$").split()


def start_and_time(command, title):
    """Starts the program; the time from exec to its window mapped (ms), and the process."""
    started = time.monotonic()
    process = xs.Process(command)
    deadline = started + 20
    while not visible_window(title):
        if time.monotonic() > deadline or not process.running():
            process.stop()
            raise xs.TestFailure(f"{title} did not show")
        time.sleep(0.002)
    return 1000 * (time.monotonic() - started), process


def idle_figures(command, title, seconds):
    startup_ms, process = start_and_time(command, title)
    try:
        time.sleep(5)  # past start-up: only the idle timers run from here
        pid = process.popen.pid
        before = cpu_seconds(pid)
        time.sleep(seconds)
        cpu = cpu_seconds(pid) - before
        return {"startup_ms": startup_ms, "idle_cpu_s_per_min": cpu * 60 / seconds, "idle_rss_kib": rss_kib(pid),
                "idle_anon_kib": rss_kib(pid, "RssAnon:")}
    finally:
        process.stop()


def f9_latency_ms():
    """F9 down to the indicator mapped; the key comes up as soon as the change is seen."""
    tavrel = xs.Tavrel(TOOLS.tavrel)
    try:
        time.sleep(1)
        xs.x("xdotool", "keydown", "F9")
        pressed = time.monotonic()
        deadline = pressed + 2
        while not visible_window("working") and time.monotonic() < deadline:
            time.sleep(0.001)
        latency = 1000 * (time.monotonic() - pressed)
        xs.x("xdotool", "keyup", "F9")
        return latency if latency < 2000 else float("nan")
    finally:
        tavrel.stop()


def main():
    parser = argparse.ArgumentParser()
    for tool in ("tavrel", "xrecorder", "xclose", "glib-clicker", "bare-window"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=60)
    args = parser.parse_args()
    global TOOLS
    TOOLS = args
    seconds = args.seconds
    asked = seconds * 10
    results = {}

    def add(case, figures):
        for key, value in figures.items():
            results.setdefault(case, {}).setdefault(key, []).append(value)
        print(f"  {case}: " + ", ".join(f"{k} {v:.3g}" if isinstance(v, float) else f"{k} {v}"
                                        for k, v in figures.items()), file=sys.stderr, flush=True)

    for run in range(args.runs):
        print(f"run {run + 1} of {args.runs}", file=sys.stderr, flush=True)
        with tempfile.TemporaryDirectory(prefix="tavrel-bench-") as workdir:
            add("tavrel Very Fast", click_figures(tavrel_click_run(workdir, ["End", "Return"], False, seconds), 100))
            add("tavrel Normal", click_figures(tavrel_click_run(workdir, None, False, seconds), 1000))
            presses = tavrel_click_run(workdir, ["End", "Return"], True, seconds)
            # Each action is a pair of presses 100 ms apart; the action starts at the first of them.
            actions = presses[0::2]
            figures = click_figures(actions, 100)
            figures["ticks"] = figures.pop("clicks")
            figures["presses"] = len(presses)
            add("tavrel Very Fast double", figures)
            add("xdotool click --repeat --delay 100", click_figures(baseline_click_run(
                workdir, ["xdotool", "click", "--repeat", str(asked), "--delay", "100", "1"]), 100))
            add("GLib g_timeout_add(100)", click_figures(baseline_click_run(
                workdir, [args.glib_clicker, str(asked), "100", "1"]), 100))
            add("tavrel idle", idle_figures([args.tavrel], "Tavrel", seconds))
            add("bare Qt window idle", idle_figures([args.bare_window], "bare window", seconds))
            add("tavrel F9", {"f9_to_indicator_ms": f9_latency_ms()})
    json.dump({"seconds": seconds, "asked_clicks": asked, "results": results}, sys.stdout, indent=1)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
