#!/usr/bin/env python3
"""`make bench`: every benchmark in one run, printed as one table and written as CSV under build/bench.

Linux cases run on a private Xvfb with openbox (tools/with-xvfb.sh), Windows cases under wine64 on its
own Xvfb. Each figure is the median of the runs, with their min and max. Targets are printed beside the
figures; nothing here fails on a missed target (a busy machine is not a broken program)."""
import argparse
import csv
import datetime
import json
import os
import platform
import statistics
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
LINUX = os.path.join(ROOT, "build", "linux")
OUT = os.path.join(ROOT, "build", "bench")


def machine():
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo") as info:
            model = next(line.split(":", 1)[1].strip() for line in info if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    return f"{model}, {os.cpu_count()} cores, {platform.system()} {platform.release()}"


def run_json(command, timeout):
    result = subprocess.run(command, capture_output=True, text=True, timeout=timeout, check=False)
    sys.stderr.write(result.stderr)
    if result.returncode != 0:
        raise SystemExit(f"benchmark failed: {' '.join(command[:3])} ... (exit {result.returncode})")
    return json.loads(result.stdout)


def summary(values):
    values = [v for v in values if v == v]  # NaN: a case that produced nothing
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=60, help="length of each run (a multiple of 15)")
    parser.add_argument("--skip-windows", action="store_true")
    parser.add_argument("--skip-portal", action="store_true", help="skip the click grid through the real portals")
    parser.add_argument("--before-tavrel", help="main's head built: measured beside this program on every path")
    parser.add_argument("--before-debian13-build", help="main's head built in the Debian 13 tree (its build/debian13)")
    args = parser.parse_args()
    os.makedirs(OUT, exist_ok=True)

    linux = run_json([os.path.join(ROOT, "tools", "with-xvfb.sh"), sys.executable,
                      os.path.join(ROOT, "bench", "linux_bench.py"),
                      "--tavrel", os.path.join(LINUX, "platform", "linux", "tavrel"),
                      "--xrecorder", os.path.join(LINUX, "tools", "xrecorder", "xrecorder"),
                      "--xclose", os.path.join(LINUX, "tools", "xrecorder", "xclose"),
                      "--glib-clicker", os.path.join(LINUX, "tools", "baselines", "tavrel_glib_clicker"),
                      "--bare-window", os.path.join(LINUX, "tools", "baselines", "tavrel_bare_window"),
                      "--runs", str(args.runs), "--seconds", str(args.seconds)], timeout=7200)
    results = linux["results"]
    if not args.skip_portal:
        # Through the real desktops' portals beside the X11 path, on the system's Python (python3-dbus).
        portal = run_json(["/usr/bin/python3", os.path.join(ROOT, "bench", "portal_bench.py"),
                           "--tavrel", os.path.join(LINUX, "platform", "linux", "tavrel"),
                           "--xrecorder", os.path.join(LINUX, "tools", "xrecorder", "xrecorder"),
                           "--wlrecorder", os.path.join(LINUX, "tools", "wlrecorder", "wlrecorder"),
                           "--wlpointer", os.path.join(LINUX, "tools", "wlpointer", "wlpointer"),
                           "--runs", str(args.runs), "--seconds", str(args.seconds)] +
                          (["--before-tavrel", args.before_tavrel] if args.before_tavrel else []) +
                          (["--before-debian13-build", args.before_debian13_build] if args.before_debian13_build else []),
                          timeout=7200)
        for case, figures in portal["results"].items():
            results[f"tavrel Very Fast, {case}"] = figures
    # How soon a button call is on the bus's socket: libdbus on the caller's thread against QtDBus's own, with
    # Debian 12's Qt and, built in the Debian 13 tree, Debian 13's (one run of 600 presses each).
    dbus_writes = {}
    for qt, command in (("Debian 12", [os.path.join(LINUX, "bench", "tavrel_bench_dbus_write")]),
                        ("Debian 13", [os.path.join(ROOT, "tools", "debian13-tree.sh"), "run", "--bind", ROOT, "--",
                                       os.path.join(ROOT, "build", "debian13", "bench", "tavrel_bench_dbus_write")])):
        if os.path.exists(command[-1]):
            figures = run_json(command + ["--ticks", "600", "--interval-ms", "20"], timeout=600)
            for shape, values in figures["shapes"].items():
                dbus_writes[f"D-Bus write, {shape} (Qt {figures['qt']}, {qt})"] = values
    windows = {}
    if not args.skip_windows and os.path.exists(os.path.join(ROOT, "build", "win64", "platform", "win32", "Tavrel.exe")):
        windows = run_json([sys.executable, os.path.join(ROOT, "bench", "windows_bench.py"),
                            "--runs", str(args.runs), "--seconds", str(args.seconds)], timeout=3600)
        results["wine64 Very Fast"] = windows.get("wine64 Very Fast", {})

    asked = linux["asked_clicks"]
    seconds = linux["seconds"]
    rows = []

    def row(case, figure, key, unit, target=""):
        values = results.get(case, {}).get(key)
        s = summary(values) if values else None
        if s is None:
            rows.append([case, figure, "n/a", "", "", unit, target])
            return
        rows.append([case, figure, f"{s[0]:.4g}", f"{s[1]:.4g}", f"{s[2]:.4g}", unit, target])

    paths = ("X11 (XTest)", "KDE portal (RemoteDesktop)", "GNOME portal (RemoteDesktop)",
             "Sway virtual pointer (wlroots)", "GNOME 48 portal (RemoteDesktop, Debian 13)",
             "Plasma 6.3 portal (RemoteDesktop, Debian 13)", "Sway 1.10 virtual pointer (Debian 13)",
             "labwc 0.8 virtual pointer (Debian 13)")
    for case in ("tavrel Very Fast", "xdotool click --repeat --delay 100", "GLib g_timeout_add(100)",
                 "wine64 Very Fast", *(f"tavrel Very Fast, {path}{before}" for path in paths for before in ("", ", before"))):
        if case not in results or not results[case]:
            continue
        through_portal = "portal" in case or "virtual pointer" in case
        row(case, "clicks delivered", "clicks", "clicks", f"{asked} (±0.2 %)" if not through_portal else f"{asked}")
        if through_portal:
            row(case, "clicks lost", "lost", "clicks", "0")
        row(case, "run length", "run_s", "s", f"{seconds:.1f} (±0.1)")
        target = "≤ 5 ms" if case.startswith("wine") or through_portal else ("≤ 2 ms" if case.startswith("tavrel") else "")
        row(case, "grid deviation p50", "dev_p50_ms", "ms")
        row(case, "grid deviation p99", "dev_p99_ms", "ms", target)
        row(case, "grid deviation max", "dev_max_ms", "ms")
        row(case, "drift of the last click", "drift_ms", "ms")
        if through_portal:
            row(case, "grid deviation p99, as sent to the portal", "sent_p99_ms", "ms", "≤ 2 ms")
            row(case, "grid deviation p99, as passed to the backend", "backend_p99_ms", "ms")
        if results[case].get("own_p99_ms"):
            # The program's own times (bench/click_times.py): its share, and the compositor's beside it.
            row(case, "own share p50 (left the program − due)", "own_p50_ms", "ms")
            row(case, "own share p99 (left the program − due)", "own_p99_ms", "ms", "≤ 1 ms")
            row(case, "own share max (left the program − due)", "own_max_ms", "ms", "≤ 5 ms")
            row(case, "of a press's share, before its way had it, p99", "handed_p99_ms", "ms")
            row(case, "of each share, from its way having it to leaving, p99", "way_p99_ms", "ms")
            row(case, "events not known to have left", "left_unknown", "events", "0")
            row(case, "compositor's share p50 (at the window − left the program)", "compositor_p50_ms", "ms")
            row(case, "compositor's share p99 (at the window − left the program)", "compositor_p99_ms", "ms")
            row(case, "compositor's share max (at the window − left the program)", "compositor_max_ms", "ms")
            if "other" in results[case].get("clock", []):
                rows.append([case, "compositor's clock", "other: shares counted from the run's fastest", "", "",
                             "", ""])
            row(case, "presses paired with the window's", "paired", "presses", f"{asked}")
            row(case, "releases that left before their press", "reordered", "events", "0")
    for case, values in dbus_writes.items():
        for key, figure in (("press_p50_ms", "press on the socket after the timer, p50"),
                            ("press_p99_ms", "press on the socket after the timer, p99"),
                            ("press_max_ms", "press on the socket after the timer, max"),
                            ("release_p99_ms", "release on the socket after the press's answer was read, p99")):
            rows.append([case, figure, f"{values[key]:.4g}", "", "", "ms", ""])
        rows.append([case, "presses written on the timer's thread", str(values["press_on_timer_thread"]), "", "",
                     f"of {values['ticks']}", ""])
    row("tavrel Normal", "clicks delivered", "clicks", "clicks", f"{asked // 10}")
    row("tavrel Normal", "run length", "run_s", "s", f"{seconds:.1f}")
    row("tavrel Normal", "grid deviation p99", "dev_p99_ms", "ms", "≤ 2 ms")
    row("tavrel Very Fast double", "ticks with a double click", "ticks", "ticks", f"< {asked} (pause in the tick)")
    row("tavrel Very Fast double", "run length", "run_s", "s")

    idle, bare = results.get("tavrel idle", {}), results.get("bare Qt window idle", {})
    for key, figure, unit, target in (("idle_cpu_s_per_min", "idle CPU", "s/min", "≤ 1.1×"),
                                      ("idle_rss_kib", "idle RSS", "KiB", "≤ 1.2×"),
                                      ("idle_anon_kib", "idle RSS, heap and stacks only", "KiB", ""),
                                      ("startup_ms", "start-up to window mapped", "ms", "≤ 1.2×")):
        row("tavrel idle", figure, key, unit)
        row("bare Qt window idle", figure, key, unit)
        if idle.get(key) and bare.get(key):
            ratio = statistics.median(idle[key]) / statistics.median(bare[key])
            rows.append(["tavrel / bare window", figure + " ratio", f"{ratio:.3g}", "", "", "×", target])
    row("tavrel F9", "F9 down to indicator mapped", "f9_to_indicator_ms", "ms", "≤ 100 (one poll)")
    for build, size in windows.get("sizes", {}).items():
        rows.append([f"Tavrel.exe {build}", "size", f"{size['bytes'] / 1024:.0f}", "", "", "KiB", ""])
        rows.append([f"Tavrel.exe {build}", "size without debug information", f"{size['stripped'] / 1024:.0f}", "",
                     "", "KiB", ""])

    header = ["case", "figure", "median", "min", "max", "unit", "target"]
    stamp = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    with open(os.path.join(OUT, "results.csv"), "w", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["machine", machine(), "date", stamp, "runs", args.runs, "seconds", seconds])
        writer.writerow(header)
        writer.writerows(rows)
    lines = [f"Machine: {machine()}; {stamp}; {args.runs} runs of {seconds} s each (median, min, max).", "",
             "| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(r) + " |" for r in rows]
    table = "\n".join(lines) + "\n"
    with open(os.path.join(OUT, "table.md"), "w") as out:
        out.write(table)
    print(table)
    print(f"written: {os.path.join(OUT, 'results.csv')} and table.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
