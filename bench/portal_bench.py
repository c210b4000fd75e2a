#!/usr/bin/python3
"""The click grid through the real desktop portals and a wlroots compositor's virtual pointer beside the
X11 path: the real program runs "Very Fast" with "Stop after" the given time, on an X11 session (Xvfb and
openbox; its presses land in xrecorder, timed by the X server), on each real Wayland desktop Debian ships
with portals, KDE Plasma and GNOME, started headless on a private bus (tests/linux/desktops.py; its
presses go through the desktop's remote-desktop portal into a native Wayland window, timed by the
compositor), and on Sway (its presses go through the virtual pointer and the compositor into xrecorder
on XWayland, timed by XWayland's own clock as it receives them). Debian 13's GNOME 48, KDE Plasma 6.3,
Sway 1.10 and labwc 0.8 run the same way from the Debian 13 tree (tools/debian13-tree.sh), with the
program and the tools that run there as built in it (--debian13-build, build/debian13 by default). Every button event goes to the portal
only after the last one was taken, so the grid must hold through a portal too. Where a portal's grid
strays, the bus's log shows where: the grid of the presses as the program sent them to the portal, and
as the portal passed them on to the desktop's backend, beside the grid the window got. And the program's
own times of its button events (TAVREL_CLICK_TIMES; bench/click_times.py): its own share of each event,
when the event left the program minus the due time of its tick, and the compositor's share, when the
window got each press minus when it left the program, paired event by event. Given main's head built
(--before-tavrel, and --before-debian13-build for Debian 13's desktops), each case runs that program too,
right after this one, as "CASE, before".

Run with the system's Python (python3-dbus, python3-gi, python3-pyatspi):
    /usr/bin/python3 bench/portal_bench.py --tavrel build/linux/platform/linux/tavrel \\
        --xrecorder build/linux/tools/xrecorder/xrecorder --wlrecorder build/linux/tools/wlrecorder/wlrecorder \\
        --wlpointer build/linux/tools/wlpointer/wlpointer [--debian13-build DIR] [--seconds 60] [--runs 1]
        [--only CASE...] [--before-tavrel PROGRAM] [--before-debian13-build DIR]
Prints one line of figures per run and path, then one JSON object. Every process started here is ended
by its id; nothing is asserted about time."""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "linux"))
import desktop_session  # noqa: E402  (the real desktops of the tests)
import sway_session  # noqa: E402
import xsession as xs  # noqa: E402
import click_times  # noqa: E402  (the program's own times of its button events)
from linux_bench import click_figures  # noqa: E402

ROOT = os.path.abspath(os.path.join(HERE, ".."))
TIMES_VARIABLE = "TAVREL_CLICK_TIMES"  # where the program writes its own times of its button events
BTN_LEFT = 0x110  # the evdev code a portal's NotifyPointerButton names the left button by


def minutes(seconds):
    return f"{seconds / 60:g}"


def x11_presses(args, workdir, tools):
    """On an X11 session (this process runs inside tools/with-xvfb.sh for it: see main)."""
    times = click_times.file_for(workdir)
    command = [os.path.join(ROOT, "tools", "with-xvfb.sh"), sys.executable, os.path.abspath(__file__), "--x11-run",
               "--tavrel", tools["tavrel"], "--xrecorder", args.xrecorder, "--wlrecorder", args.wlrecorder,
               "--wlpointer", args.wlpointer, "--seconds", str(args.seconds), "--click-times", times]
    out = subprocess.run(command, capture_output=True, text=True, timeout=args.seconds + 180, check=False)
    sys.stderr.write(out.stderr)
    presses = json.loads(out.stdout) if out.returncode == 0 else {"window": []}
    presses["times"] = click_times.read(times)
    return presses


def x11_run(args):
    workdir = tempfile.mkdtemp(prefix="tavrel-x11-bench-")
    recorder = xs.Recorder(args.xrecorder, workdir)
    tavrel = xs.Tavrel(args.tavrel, env=dict(os.environ, **{TIMES_VARIABLE: args.click_times}))
    try:
        tavrel.click_at(xs.MORE_LABEL)
        xs.wait_for(lambda: xs.geometry(tavrel.main)["height"] == xs.EXPANDED_CLIENT_HEIGHT, 3, "expanded")
        tavrel.pick(xs.PRESET_LIST, "End", "Return")
        tavrel.type_into(xs.TIME_LIMIT_BOX, minutes(args.seconds))
        tavrel.type_into(xs.CLICK_LIMIT_BOX, "1000000")
        recorder.point_into()
        tavrel.tap_f9_until(running=True)
        xs.wait_for(tavrel.idle, args.seconds + 30, "the run to stop itself")
        time.sleep(0.5)
        return {"window": [ms for kind, button, ms in recorder.events() if kind == "press" and button == 1]}
    finally:
        tavrel.stop()
        recorder.stop()


def debian13_tools(args):
    """The program and the tools that run in the Debian 13 tree, as built there; the X recorder the host's."""
    built = args.debian13_build
    return dict(tavrel=os.path.join(built, "platform", "linux", "tavrel"), xrecorder=args.xrecorder,
                wlrecorder=os.path.join(built, "tools", "wlrecorder", "wlrecorder"),
                wlpointer=os.path.join(built, "tools", "wlpointer", "wlpointer"))


def tools_for(kind, args, before=False):
    """The tools of the desktop's system; the program main's head built, when `before`."""
    tools = debian13_tools(args) if kind.startswith("debian13") else dict(
        tavrel=args.tavrel, xrecorder=args.xrecorder, wlrecorder=args.wlrecorder, wlpointer=args.wlpointer)
    if before:
        tools["tavrel"] = (os.path.join(args.before_debian13_build, "platform", "linux", "tavrel")
                           if kind.startswith("debian13") else args.before_tavrel)
    return tools


def portal_presses(kind):
    def measure(args, workdir, found):
        tools = desktop_session.Tools(found["tavrel"], found["xrecorder"], found["wlrecorder"])
        session = desktop_session.Session(workdir, kind, tools)
        times = click_times.file_for(workdir)
        try:
            session.start(**{TIMES_VARIABLE: times})
            session.configure(click_limit=1000000, minutes_limit=minutes(args.seconds))
            native = session.wayland_recorder(maximized=True)
            session.point_at(native, "bottom-left")
            before = len(native.events())
            since = time.time()
            session.start_run()
            time.sleep(args.seconds - 1)
            desktop_session.settle(lambda: len(native.events()), 60)

            def left_presses(calls):
                return [m.time * 1000 for m in calls if m.time > since and m.args[-2:] == [BTN_LEFT, 1]]
            presses = {"window": [ms for kind_, button, ms in native.events()[before:] if kind_ == "press" and button == 1],
                       "sent": left_presses(session.bus.calls("NotifyPointerButton", sender=session.sender)),
                       "backend": left_presses(session.bus.calls("NotifyPointerButton",
                                                                 desktop_session.IMPL_REMOTE_DESKTOP))}
        finally:
            session.stop()
        presses["times"] = click_times.read(times)
        return presses
    return measure


def wlroots_presses(kind):
    def measure(args, workdir, found):
        return virtual_pointer_presses(args, workdir, kind, found)
    return measure


def virtual_pointer_presses(args, workdir, kind, found):
    tools = sway_session.Tools(**found)
    session = sway_session.Session(workdir, tools, kind=kind)
    times = click_times.file_for(workdir, shared=True)  # the program runs as Sway's user
    try:
        session.start(env=session.desktop.program_env(**{TIMES_VARIABLE: times}))
        session.configure(click_limit=1000000, minutes_limit=minutes(args.seconds))
        recorder = session.x_recorder()
        session.point_at(recorder, "xrecorder")
        before = len(recorder.events())
        session.toggle_until(running=True)
        time.sleep(args.seconds - 1)
        desktop_session.settle(lambda: len(recorder.events()), 60)
        presses = {"window": [ms for kind, button, ms in recorder.events()[before:] if kind == "press" and button == 1]}
    finally:
        session.stop()
    presses["times"] = click_times.read(times)
    return presses


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for tool in ("tavrel", "xrecorder", "wlrecorder", "wlpointer"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("--debian13-build", default=os.path.join(ROOT, "build", "debian13"),
                        help="the program and the tools as built in the Debian 13 tree")
    parser.add_argument("--only", nargs="*", help="run only the cases whose names contain one of these")
    parser.add_argument("--seconds", type=int, default=60, help="length of each run (60: a minute)")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--before-tavrel", help="the program as main's head builds it, measured beside this one "
                        "in each case (the case's name then ends in \", before\")")
    parser.add_argument("--before-debian13-build", help="the same for Debian 13's desktops: main's head built in "
                        "the Debian 13 tree (its build/debian13)")
    parser.add_argument("--x11-run", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--click-times", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.x11_run:
        json.dump(x11_run(args), sys.stdout)
        return 0
    asked = args.seconds * 10
    results = {}
    cases = (("X11 (XTest)", "x11", x11_presses), ("KDE portal (RemoteDesktop)", "kde", portal_presses("kde")),
             ("GNOME portal (RemoteDesktop)", "gnome", portal_presses("gnome")),
             ("Sway virtual pointer (wlroots)", "sway", wlroots_presses("sway")),
             ("GNOME 48 portal (RemoteDesktop, Debian 13)", "debian13-gnome48", portal_presses("debian13-gnome48")),
             ("Plasma 6.3 portal (RemoteDesktop, Debian 13)", "debian13-plasma6", portal_presses("debian13-plasma6")),
             ("Sway 1.10 virtual pointer (Debian 13)", "debian13-sway", wlroots_presses("debian13-sway")),
             ("labwc 0.8 virtual pointer (Debian 13)", "debian13-labwc", wlroots_presses("debian13-labwc")))
    cases = [case for case in cases if not args.only or any(o in case[0] for o in args.only)]
    for run in range(args.runs):
        for case, kind, measure in cases:
            # The program before beside it, in the same session of the benchmark, when it is given.
            before_given = args.before_debian13_build if kind.startswith("debian13") else args.before_tavrel
            for before in (False, True) if before_given else (False,):
                with tempfile.TemporaryDirectory(prefix="tavrel-portal-bench-") as workdir:
                    presses = measure(args, workdir, tools_for(kind, args, before))
                record(results, run, case + (", before" if before else ""), presses, asked, args.seconds)
    json.dump({"seconds": args.seconds, "asked_clicks": asked, "results": results}, sys.stdout, indent=1)
    print()
    return 0


def record(results, run, case, presses, asked, seconds):
    """The run's figures, at the window, on the bus and, where the program kept them, its own."""
    figures = click_figures(presses["window"], 100)
    figures["lost"] = asked - figures["clicks"]
    for where in ("sent", "backend"):
        if presses.get(where):
            figures[f"{where}_p99_ms"] = click_figures(presses[where], 100)["dev_p99_ms"]
    figures.update(click_times.figures(presses.get("times", []), presses["window"]))
    for key, value in figures.items():
        results.setdefault(case, {}).setdefault(key, []).append(value)
    print(f"run {run + 1}, Very Fast {seconds} s, {case}: " +
          ", ".join(f"{k} {v:.4g}" if isinstance(v, float) else f"{k} {v}" for k, v in figures.items()),
          file=sys.stderr, flush=True)


if __name__ == "__main__":
    sys.exit(main())
