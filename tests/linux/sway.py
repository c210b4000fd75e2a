#!/usr/bin/python3
"""The real Tavrel program on a real wlroots compositor: Sway from Debian (Debian 12's 1.7, or Debian 13's
1.10 from the Debian 13 tree with the program built there; labwc 0.8 from that tree too, as root), headless (no input device, the pixman
renderer, XWayland on), started for each test on a private session bus and runtime folder as the tests'
unprivileged user, since Sway refuses root (tests/linux/desktops/). Sway has no desktop
portal, so the program clicks through the compositor's virtual pointer (zwlr_virtual_pointer_v1).

The test's own pointer is a virtual pointer too (tools/wlpointer): Sway's seat has none without one. Keys
are pressed at the compositor through a virtual keyboard (wtype). Two recording windows log what
arrives: xrecorder on XWayland, and wlrecorder, a native Wayland program that only input through the
compositor can reach. Runs under the system's Python. Usage:
    sway.py [--desktop sway|debian13-sway|debian13-labwc] --tavrel T --xrecorder R --wlrecorder W --wlpointer P [TEST...]
"""
import argparse
import os
import subprocess
import sys
import time

import desktops
import xsession
from desktop_session import settle
from real_desktops import double_click_pauses, window_pairs
from sway_session import Session, Tools
from xsession import TestFailure, check, wait_for

ARGS = TOOLS = None
FIGURES = []


def program(*arguments):
    """The program's command line where its build runs: the host, or the Debian 13 tree."""
    command = [ARGS.tavrel, *arguments]
    return desktops.debian13.tree().command(command) if ARGS.desktop.startswith("debian13") else command


def presses(events):
    return [ms for kind, _, ms in events if kind == "press"]


def test_veryFastRightDouble_everyClickReachesANativeWindow(workdir):
    """Every press and release of a Very Fast run of right double clicks reaches a native Wayland window
    through the virtual pointer, each press before its release, the double click's pause kept."""
    session = Session(workdir, TOOLS, kind=ARGS.desktop)
    try:
        session.start()
        actions = 50
        session.configure(right=True, double=True, click_limit=actions)
        native = session.wayland_recorder()
        session.point_at(native, "wlrecorder")
        before = len(native.events())
        session.toggle_until(running=True)
        settle(lambda: len(native.events()), 60)
        arrived = native.events()[before:]
        lost = 4 * actions - len(arrived)
        FIGURES.append(f"{ARGS.desktop}: Very Fast right double, {actions} actions through the virtual pointer: {len(arrived)} "
                       f"of {4 * actions} button events reached the native window, {lost} lost")
        check({button for _, button, _ in arrived} == {3}, f"buttons that arrived: {sorted({b for _, b, _ in arrived})}")
        pairs = window_pairs(arrived)
        check(pairs == 2 * actions and lost == 0, f"{len(arrived)} button events reached the window of {4 * actions}")
        FIGURES.append(double_click_pauses(arrived, ARGS.desktop))
    finally:
        session.stop()


def test_x11ServicesOnSway_reachOnlyXWaylandWindows(workdir):
    """What the program did on Sway before the virtual pointer, kept as a figure: its XTest clicks reach
    XWayland's windows and none of the native ones."""
    session = Session(workdir, TOOLS, kind=ARGS.desktop)
    try:
        env = session.desktop.program_env()
        env.pop("WAYLAND_DISPLAY")
        session.start(env=env, said="desktop services: X11")
        clicks = 30
        session.configure(click_limit=clicks)
        native = session.wayland_recorder()
        session.point_at(native, "wlrecorder")
        before_native = len(native.events())
        session.toggle_until(running=True)
        wait_for(session.idle, 30, "the run to stop after its clicks")
        time.sleep(1)
        native_got = len(presses(native.events()[before_native:]))
        recorder = session.x_recorder()
        session.point_at(recorder, "xrecorder")
        before_x = len(recorder.events())
        session.toggle_until(running=True)
        settle(lambda: len(recorder.events()), 30)
        x_got = len(xsession.presses(recorder.events()[before_x:], 1))
        FIGURES.append(f"{ARGS.desktop}, X11 services (XTest): {native_got} of {clicks} clicks reached the native window, "
                       f"{x_got} of {clicks} the XWayland window")
        check(native_got == 0, f"XTest clicks reached the native window: {native_got}")
        check(x_got == clicks, f"{x_got} of {clicks} XTest clicks reached the XWayland window")
    finally:
        session.stop()


def test_toggle_startsAndStops_onlyForTheUsersOwnSession(workdir):
    """tavrel --toggle starts and stops the run over the session bus, without an X display; with no program
    running, or no bus, it says so and fails; another user's call is turned away."""
    for option, wanted in (("--help", "--toggle"), ("--version", "Tavrel 3.00")):
        result = subprocess.run(program(option), capture_output=True, text=True, timeout=10, env={})
        check(result.returncode == 0 and wanted in result.stdout, f"tavrel {option}: {result!r}")
    unknown = subprocess.run(program("--bogus"), capture_output=True, text=True, timeout=10, env={})
    check(unknown.returncode == 2 and "unknown option" in unknown.stderr, f"tavrel --bogus: {unknown!r}")
    session = Session(workdir, TOOLS, kind=ARGS.desktop)
    try:
        nobody = session.toggle()
        check(nobody.returncode == 1 and "no Tavrel is running" in nobody.stderr, f"with nothing running: {nobody!r}")
        no_bus = session.toggle(env={k: v for k, v in session.desktop.env.items()
                                     if k not in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        check(no_bus.returncode == 1 and "no session bus" in no_bus.stderr, f"without a bus: {no_bus!r}")
        session.start()
        started = time.monotonic()
        asked = session.toggle_until(running=True)
        shown_ms = 1000 * (time.monotonic() - started)
        stop_asked = session.toggle_until(running=False)
        FIGURES.append(f"{ARGS.desktop}: tavrel --toggle started the run at the {asked}. request ({shown_ms:.0f} ms to the "
                       f"indicator, the command's own start included) and stopped it at the {stop_asked}.")
        if os.getuid() != 0 or not hasattr(session.desktop, "uid"):
            print("  (the desktop's programs run as the caller: no other user to call from)")
            return
        name = [n for n in session.desktop.bus_call("--dest", "org.freedesktop.DBus", "--object-path",
                                                    "/org/freedesktop/DBus", "--method",
                                                    "org.freedesktop.DBus.ListNames").split("'")
                if n.startswith("org.tavrel.Tavrel.instance")]
        check(len(name) == 1, f"the program's names on the bus: {name}")
        result = subprocess.run(["gdbus", "call", "--address", session.desktop.bus_address, "--dest", name[0],
                                 "--object-path", "/org/tavrel/Tavrel", "--method", "org.tavrel.Tavrel.Toggle"],
                                capture_output=True, text=True, timeout=10, check=False)
        check(result.returncode != 0 and "AccessDenied" in result.stderr, f"root's call: {result!r}")
        time.sleep(1)
        check(session.idle(), "root's call started the run")
    finally:
        session.stop()


def test_f9BoundAtTheCompositor_togglesWhileANativeWindowHasTheKeyboard(workdir):
    """Without a binding, F9 pressed while a native window has the keyboard goes to that window and
    the program never sees it (X's key map knows only XWayland's keys). With `bindsym F9 exec tavrel
    --toggle` in Sway's configuration, the compositor takes F9 and each press starts or stops the run."""
    session = Session(workdir, TOOLS, kind=ARGS.desktop)
    try:
        session.start()
        session.hold_keyboard()
        native = session.wayland_recorder()
        taps = 3
        for _ in range(taps):
            session.tap_key("F9")
            time.sleep(1.0)
        never_started = session.idle()
        native_keys = len([k for k in native.keys() if k[1] == "press"])
        FIGURES.append(f"{ARGS.desktop}, F9 without a binding, a native window focused: {native_keys} of {taps} presses reached "
                       f"the native window, the run {'never started' if never_started else 'started'}")
        check(never_started and native_keys == taps, f"unbound F9: {native_keys} presses at the native window, "
                                                     f"the run started: {not never_started}")
        session.desktop.bind_key("F9", f"{ARGS.tavrel} --toggle")
        results = []
        for running in (True, False):
            for tap in range(1, 4):
                session.tap_key("F9")
                try:
                    wait_for(session.running if running else session.idle, 3, "the toggle")
                    results.append(tap)
                    break
                except TestFailure:
                    pass
            else:
                raise TestFailure(f"the bound F9 did not {'start' if running else 'stop'} the run")
        check(len([k for k in native.keys() if k[1] == "press"]) == native_keys,
              "the bound F9 also reached the native window")
        FIGURES.append(f"{ARGS.desktop}, F9 bound at the compositor to tavrel --toggle: started at tap {results[0]}, stopped at tap {results[1]}")
    finally:
        session.stop()


def test_compositorKilledMidRun_theX11WayFromTheNextEvent(workdir):
    """Sway killed mid-run: the clicks go the X11 way from the next one, none lost or sent twice. On a Sway
    session XWayland and the program end with the compositor; here the program's windows are on an X
    server of their own (Xvfb with openbox, as with a compositor nested in an X session), so that the X
    side outlives the compositor and the way back can be seen. Clicks at "Fast", two a second: the kill
    comes just after one landed, when nothing is on its way (bytes written in the moment before the
    compositor dies are lost with it, and no program can know)."""
    x11 = desktops.Openbox(os.path.join(workdir, "x11"))
    session = None
    try:
        x11.start()
        session = Session(workdir, TOOLS, kind=ARGS.desktop)
        os.environ["DISPLAY"] = x11.env["DISPLAY"]
        env = session.desktop.program_env(DISPLAY=x11.env["DISPLAY"])
        session.start(env=env)
        clicks = 16
        session.configure(preset_keys=("End", "Up"), click_limit=clicks)  # Fast
        native = session.wayland_recorder()
        session.point_at(native, "wlrecorder")
        recorder = session.x_recorder()
        recorder.point_into()
        before = len(native.events())
        session.toggle_until(running=True)
        wait_for(lambda: len(native.events()) - before >= 10, 30, "the first clicks through the compositor")
        landed = len(native.events())
        wait_for(lambda: len(native.events()) > landed and (len(native.events()) - before) % 2 == 0, 5, "a click",
                 step=0.002)
        session.desktop.kill_compositor()
        settle(lambda: len(recorder.events()), 30)
        through_compositor = window_pairs(native.events()[before:])
        the_x11_way = len(xsession.presses(recorder.events(), 1))
        FIGURES.append(f"{ARGS.desktop} killed mid-run: {through_compositor} clicks through the compositor, then {the_x11_way} "
                       f"the X11 way, of {clicks}")
        check("closed the connection" in session.stderr(), f"the program said: {session.stderr()!r}")
        check(through_compositor + the_x11_way == clicks,
              f"{through_compositor} + {the_x11_way} clicks arrived of {clicks}")
        check(the_x11_way > 0, "no click went the X11 way")
    finally:
        if session:
            session.stop()
        x11.stop()


def main():
    global ARGS, TOOLS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--desktop", default="sway", choices=("sway", "debian13-sway", "debian13-labwc"))
    for tool in ("tavrel", "xrecorder", "wlrecorder", "wlpointer"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("tests", nargs="*", help="run only the tests whose names contain one of these")
    ARGS = parser.parse_args()
    for tool in ("tavrel", "xrecorder", "wlrecorder", "wlpointer"):
        setattr(ARGS, tool, os.path.abspath(getattr(ARGS, tool)))
    TOOLS = Tools(ARGS.tavrel, ARGS.xrecorder, ARGS.wlrecorder, ARGS.wlpointer)
    return xsession.run_tests(xsession.tests_of(globals()), FIGURES, f"tavrel-{ARGS.desktop}-", ARGS.tests,
                              needs_window_manager=False)


if __name__ == "__main__":
    sys.exit(main())
