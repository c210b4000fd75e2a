#!/usr/bin/env python3
"""The Windows program's tests: both cross builds read back from their files, then each build under a wine
of its own on a private Xvfb desktop, the 64-bit one under wine64 and the 32-bit one under Debian 13's
32-bit wine on qemu-i386 (these machines run no 32-bit code natively): the platform's wiring, the loop's
tick timing, the system's own loops, the scenario table, and the real program driven end to end with real
pointer clicks and key presses, its clicks landing in a small logging window of ours.

Under emulation every step takes several times as long, so no time measured there says anything of the
program: where a check is about timing, the 32-bit run checks order and counts instead and says so.

No test here ever starts the system's shutdown: the countdown's command is run with a stand-in."""

import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_file  # noqa: E402
from check_results import Results  # noqa: E402
from wine_session import WINE64, WineSession, wait_until, wine32  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILDS = {"win32": os.path.join(ROOT, "build", "win32"), "win64": os.path.join(ROOT, "build", "win64")}
# Where tools/wine32-folder.sh keeps Debian 13's 32-bit wine, unless told another.
WINE32_FOLDER = os.environ.get("TAVREL_WINE32", "/var/lib/tavrel/wine32")
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "comctl32.dll", "advapi32.dll",
               "msvcrt.dll", "ole32.dll", "oleaut32.dll", "oleacc.dll", "winmm.dll", "shlwapi.dll", "uxtheme.dll"}
TAB_ORDER = ["Text2", "Text3", "Combo3", "Combo1", "Combo2", "Option1", "Option2", "Text4", "Text5", "Check1",
             "Combo4", "Text7", "Text6", "cmdStartShtdwnTimer", "cmdStart", "Text1"]
# What a screen reader reads for each box and list: the label beside it, without the blanks around it.
LABELLED = {"Combo3": "Preset:", "Text1": "MM", "Text2": "SS", "Text3": "S/10", "Text4": "Minutes OR",
            "Text5": "Clicks", "Combo1": "Button:", "Combo2": "Action:", "Combo4": "Select a task",
            "Text6": "Hours", "Text7": "Minutes"}
# How the conformance program asks this runner for input at the X server (outside_hand.h).
HAND_REQUEST = "xdotool: "
OWN_CAPTION = {"cmdStart": "Start", "Option1": "Run untill stoped", "Option2": "Stop after",
               "Check1": "Remind me before 5 minutes", "cmdStartShtdwnTimer": "Start"}


def exe(build, *parts):
    return os.path.join(BUILDS[build], *parts)


# --- the files --------------------------------------------------------------------------------------

def check_files(r):
    expected = [("win32", 0x14C, False, "x86"), ("win64", 0x8664, True, "amd64")]
    for build, machine, plus, arch in expected:
        path = exe(build, "platform", "win32", "Tavrel.exe")
        if not r.check(os.path.exists(path), build + ": Tavrel.exe built", path):
            continue
        pe = pe_file.PeFile(path)
        kind = "PE32+" if plus else "PE32"
        r.check(pe.machine == machine and pe.pe32_plus == plus, "%s: a %s program for %s" % (build, kind, arch))
        r.check(pe.subsystem == 2, build + ": GUI subsystem", pe.subsystem)
        dlls = {name.lower() for name in pe.imported_dlls()}
        r.check(dlls <= SYSTEM_DLLS, build + ": imports only system DLLs " + ", ".join(sorted(dlls)),
                sorted(dlls - SYSTEM_DLLS))
        resources = pe.resources()
        version = pe_file.version_strings(resources.get((pe_file.RT_VERSION, 1), b""))
        strings = version["strings"]
        r.check(version.get("file_version") == (3, 0, 0, 0) and version.get("product_version") == (3, 0, 0, 0),
                build + ": FILEVERSION and PRODUCTVERSION 3,0,0,0")
        wanted = {"FileDescription": "Automation tool", "FileVersion": "3.00", "ProductVersion": "3.00",
                  "ProductName": "Tavrel", "CompanyName": "Ombrin"}
        r.check(all(strings.get(k) == v for k, v in wanted.items()), build + ": version strings", strings)
        r.check(version["tables"] == ["040904B0"] and version["translation"] == (0x0409, 1200),
                build + ": U.S. English, Unicode", (version["tables"], version["translation"]))
        manifest = resources.get((pe_file.RT_MANIFEST, 1), b"").decode("utf-8", "replace")
        check_manifest(r, build, manifest, arch)
        group = resources.get((pe_file.RT_GROUP_ICON, 1), b"")
        icons = int.from_bytes(group[4:6], "little") if len(group) >= 6 else 0
        r.check(icons == 6, build + ": icon 1 with 48, 32 and 16 px in two colour depths", icons)
        print("%s: Tavrel.exe %.0f KiB (%.0f KiB without debug information)" % (
            build, os.path.getsize(path) / 1024, stripped_size(build, path) / 1024))


def check_manifest(r, build, text, arch):
    ns = {"v1": "urn:schemas-microsoft-com:asm.v1"}
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        r.check(False, build + ": manifest reads as XML", error)
        return
    dependencies = root.findall("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", ns)
    r.check(any(d.get("name") == "Microsoft.Windows.Common-Controls" and d.get("version") == "6.0.0.0"
                and d.get("processorArchitecture") == arch for d in dependencies),
            build + ": manifest depends on common controls 6.0.0.0 for " + arch)
    r.check("trustInfo" not in text and "requestedExecutionLevel" not in text,
            build + ": manifest requests no execution level")
    r.check(">true/pm<" in text and ">PerMonitorV2<" in text, build + ": manifest declares per-monitor DPI awareness")


def stripped_size(build, path):
    prefix = "i686" if build == "win32" else "x86_64"
    out = path + ".stripped"
    try:
        subprocess.run([prefix + "-w64-mingw32-strip", "-o", out, path], check=True, timeout=60)
        return os.path.getsize(out)
    finally:
        if os.path.exists(out):
            os.remove(out)


# --- inside one process under wine -------------------------------------------------------------------

def emulation_note(session):
    """The argument that tells a test program its times are not the program's, under emulation."""
    return ["--emulated"] if session.wine.emulated else []


def check_wiring(r, session, build):
    standin = session.windows_path(exe(build, "tests", "win", "tavrel_win_standin.exe"))
    marker = session.windows_path(session.path("standin-marker.txt"))
    result = session.run([exe(build, "tests", "win", "tavrel_win_wiring_test.exe"), standin, marker], timeout=120)
    print(result.stdout, end="")
    failed = [line for line in result.stdout.splitlines() if line.startswith("FAILED")]
    r.check(result.returncode == 0 and not failed and "win wiring:" in result.stdout,
            "the platform's wiring inside one process", failed or result.stderr[-500:])


def check_tick_timing(r, session, build):
    result = session.run([exe(build, "tests", "win", "tavrel_win_tick_timing.exe"), "100", "50"] +
                         emulation_note(session), timeout=60)
    print(result.stdout, end="")
    what = ("the loop delivers 50 ticks of 100 ms in order, none early (their lateness is emulation's)"
            if session.wine.emulated else "the loop keeps a 100 ms grid (50 ticks)")
    r.check(result.returncode == 0, what, result.stdout[-300:])


def check_modal_loops(r, session, build):
    result = session.run([exe(build, "tests", "win", "tavrel_win_modal_loops.exe")] + emulation_note(session),
                         timeout=120)
    print(result.stdout, end="")
    failed = [line for line in result.stdout.splitlines() if line.startswith("FAILED")]
    r.check(result.returncode == 0 and not failed and "win modal loops:" in result.stdout,
            "the timers keep their grid and F9 is seen inside the system's own loops", failed or result.stderr[-500:])


def check_conformance(r, session, build, scenarios=()):
    """The one table of user scenarios on the Windows toolkit, with real input. Another program for the
    scenarios that give it the focus: the click target in a process of its own, away from Tavrel's
    windows; and this runner's hand for what only the X server takes (outside_hand.h)."""
    other_log = session.path("other-program.log")
    other = session.start([exe(build, "tools", "win_click_target", "tavrel_win_click_target.exe"),
                           session.windows_path(other_log), "820", "620", "400", "300"])
    ready = wait_until(lambda: os.path.exists(other_log) and "READY" in open(other_log).read(),
                       20 * session.wine.slowness)
    if not r.check(ready, "the other program (the click target) says READY"):
        other.terminate()
        other.wait(10)
        return
    # The caption drawn by the system, as on Windows, not by the window manager: a drag on it runs the
    # system's move loop on the program's thread.
    session.run(["reg", "add", "HKCU\\Software\\Wine\\AppDefaults\\tavrel_win_conformance.exe\\X11 Driver",
                 "/v", "Decorated", "/d", "N", "/f"], timeout=60)
    started = time.monotonic()
    program = session.start([exe(build, "tests", "win", "tavrel_win_conformance.exe"), "--hand"] +
                            emulation_note(session) + list(scenarios),
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # Bounded: a program that hangs is ended, and what it printed so far is still judged.
    watchdog = threading.Timer(400 * session.wine.slowness, program.kill)
    watchdog.start()
    try:
        output, hand_requests, f9_requests = lend_hand(session, program)
        program.wait(30)
    finally:
        watchdog.cancel()
    failed = [line for line in output if line.startswith("FAILED")]
    skipped = [line for line in output if line.startswith("SKIPPED")]
    ran = sum(1 for line in output if line.startswith("ok "))
    print("conformance on Windows took %.0f s, %d requests to the hand" % (time.monotonic() - started,
                                                                          hand_requests))
    r.check(program.returncode == 0 and not failed and any(line.startswith("win conformance:") for line in output),
            "the conformance scenarios on the Windows toolkit (%d passed)" % ran, failed or program.stderr.read()[-500:])
    r.check(not skipped, "no scenario skipped", skipped)
    # Each F9 pressed at the X server (only while the other program has the keyboard) went to its window.
    with open(other_log) as f:
        presses = sum(1 for line in f if line.startswith("KEYDOWN"))
    r.check(presses == f9_requests, "each F9 pressed at the X server reached the other program's window "
            "(%d)" % f9_requests, presses)
    other.terminate()
    other.wait(10)
    gone = wait_until(lambda: not session.xdotool("search", "--name", "^Click target$"), 10 * session.wine.slowness)
    r.check(gone, "the other program's window is gone before the end-to-end test")


def lend_hand(session, program):
    """Passes the program's output on and answers its requests for input at the X server; returns its
    output lines, the number of requests and how many of them pressed F9."""
    output = []
    requests = 0
    f9 = 0
    for line in program.stdout:
        if line.startswith(HAND_REQUEST):
            arguments = line[len(HAND_REQUEST):].split()
            requests += 1
            f9 += 1 if any(a.endswith("F9") for a in arguments) else 0
            print("  the hand: xdotool " + " ".join(arguments))
            done = subprocess.run(["xdotool"] + arguments, env=session.env, timeout=60, capture_output=True,
                                  text=True)
            why = done.stderr.strip() or "exit %d" % done.returncode
            answer = "done" if done.returncode == 0 else "failed: " + why
            program.stdin.write(answer.replace("\n", " ") + "\n")
            program.stdin.flush()
            continue
        print(line, end="")
        sys.stdout.flush()
        output.append(line)
    return output, requests, f9


# --- the real program, end to end --------------------------------------------------------------------

class Tavrel:
    """The running program, seen and worked from outside."""

    def __init__(self, session, target_log, build="win64"):
        self.session = session
        self.target_log = target_log
        # The probe of the same build: it runs in the program's own wine.
        self.probe_exe = exe(build, "tests", "win", "tavrel_win_probe.exe")

    def probe(self, *args, timeout=30):
        result = self.session.run([self.probe_exe] + [str(a) for a in args], timeout=timeout)
        try:
            return json.loads(result.stdout)
        except ValueError:
            return {"error": result.stdout + result.stderr}

    def dump(self):
        return self.probe("dump")

    @staticmethod
    def control(dump, name):
        return next((c for c in dump.get("controls", []) if c["name"] == name), None)

    def click(self, dump, name):
        left, top, right, bottom = self.control(dump, name)["rect"]
        self.session.xdotool("mousemove", (left + right) // 2, (top + bottom) // 2, "click", "1")
        time.sleep(0.4)

    def focus_target(self):
        window = self.session.xdotool("search", "--name", "^Click target$").split()
        if window:
            self.session.xdotool("windowactivate", "--sync", window[0])
            self.session.xdotool("mousemove", 230, 750)
        time.sleep(0.3)

    def events(self):
        with open(self.target_log) as f:
            rows = [line.split() for line in f if line.strip()]
        return [(name, int(micros)) for name, _, micros in rows]

    def tap_f9_until(self, wanted, tries=12):
        """F9 taps shorter than a poll period, until the program's state is the wanted one."""
        for attempt in range(1, tries + 1):
            self.focus_target()
            # At a random phase of the program's 100 ms poll: a loop of the runner's own as regular as
            # the program's grid would have every tap fall between the same two polls.
            time.sleep(random.uniform(0, 0.1))
            self.session.xdotool("keydown", "F9", "sleep", "0.06", "keyup", "F9")
            if wait_until(lambda: wanted(self.probe("state")), 1.0 * self.session.wine.slowness, step=0.1):
                return attempt
        return 0


DESCRIBED = {"cmdStart": "Starts and stops the clicks",
             "cmdStartShtdwnTimer": "Starts and stops the shutdown countdown"}


# What a screen reader hears as each list's value at the start: the item it shows.
LIST_VALUES = {"Combo3": "Normal", "Combo1": "Left", "Combo2": "Single click", "Combo4": "Shutdown"}


def check_names(r, app, dump):
    """What a screen reader hears, read as one reads it, through Active Accessibility from another process
    (the probe, in the program's own wine): each box and list named by its label, never by its value; each
    button by its own caption; the two Start buttons told apart by their descriptions; a list's value its
    item and a box's its text. The hidden labels right before the boxes and lists in z-order, which the
    system's own objects name them by, are checked too."""
    names = app.probe("names")
    labels = {n: v.get("labelBefore") for n, v in names.items() if n in LABELLED}
    r.check(labels == LABELLED, "each box and list has its label's text right before it in z-order", labels)
    texts = {c["name"]: c["text"] for c in dump["controls"] if c["name"] in OWN_CAPTION}
    r.check(texts == OWN_CAPTION and set(names) == set(LABELLED) | set(OWN_CAPTION),
            "the buttons, option buttons and check box show their own captions", texts)
    read = {n: v.get("msaa") for n, v in names.items()}
    r.check(read == dict(LABELLED, **OWN_CAPTION),
            "Active Accessibility names each box and list by its label and each button by its caption", read)
    described = {n: v["description"] for n, v in names.items() if v.get("description")}
    r.check(described == DESCRIBED, "the two Start buttons say what each starts and stops", described)
    shown = {c["name"]: c["text"] for c in dump["controls"] if c["name"] in LABELLED}
    values = {n: v.get("value") for n, v in names.items() if n in LABELLED}
    r.check(values == shown and all(values.get(n) == item for n, item in LIST_VALUES.items()),
            "a list's value is the item it shows, a box's its text", values)


def check_keyboard(r, session, app):
    """The window from the keyboard alone, with real key presses: Shift+Tab to the preset list, Up picks
    the preset before, Shift+Tab on to Start and Space starts a run."""
    main = session.xdotool("search", "--name", "^Tavrel$").split()
    if not r.check(bool(main), "the main window found for the keyboard"):
        return
    # The run's clicks land at the pointer: in the click target, never on the desktop.
    session.xdotool("mousemove", 230, 750)
    session.xdotool("windowactivate", "--sync", main[0])
    time.sleep(0.4)
    before = app.control(app.dump(), "Combo3")["selected"]
    for _ in range(12):
        if app.dump().get("focus") == "Combo3":
            break
        session.xdotool("key", "shift+Tab")
        time.sleep(0.2)
    session.xdotool("key", "Up")
    time.sleep(0.4)
    dump = app.dump()
    r.check(dump.get("focus") == "Combo3" and app.control(dump, "Combo3")["selected"] == before - 1
            and app.control(dump, "Text3")["text"] == "5",
            "Shift+Tab reaches the preset list and Up picks the preset before (Fast), filling the boxes",
            (dump.get("focus"), app.control(dump, "Combo3")["selected"], app.control(dump, "Text3")["text"]))
    for _ in range(8):
        if app.dump().get("focus") == "cmdStart":
            break
        session.xdotool("key", "shift+Tab")
        time.sleep(0.2)
    session.xdotool("key", "space")
    started = wait_until(lambda: running(app.probe("state")), 3.0 * session.wine.slowness, step=0.1)
    r.check(started, "Space on Start starts a run")
    if started:
        r.check(app.tap_f9_until(idle) > 0, "F9 stops the run the keyboard started")


def running(dump):
    return dump.get("indicator", {}).get("visible") and dump.get("main", {}).get("iconic")


def idle(dump):
    return "main" in dump and not dump.get("indicator", {}).get("visible") and not dump["main"]["iconic"]


def buttons(events, since_us, prefix):
    return [(n, t) for n, t in events if t >= since_us and n[0] in "LRM" and n != "READY" and n.startswith(prefix)]


def check_end_to_end(r, session, build):
    emulated = session.wine.emulated
    target_log = session.path("clicks.log")
    session.start([exe(build, "tools", "win_click_target", "tavrel_win_click_target.exe"),
                   session.windows_path(target_log), "40", "600", "380", "300"])
    # Every click counted below lands in this window: one that never says it is up fails here, not later as
    # a count of clicks that went nowhere.
    if not r.check(wait_until(lambda: os.path.exists(target_log) and "READY" in open(target_log).read(),
                              20 * session.wine.slowness), "the click target says READY"):
        return
    app = Tavrel(session, target_log, build)
    started = time.monotonic()
    program = session.start([exe(build, "platform", "win32", "Tavrel.exe")])
    dump = app.probe("wait", 20000 * session.wine.slowness)
    print("e2e: the main window showed %.1f s after the start (wine included)" % (time.monotonic() - started))
    if not r.check("main" in dump, "the real program shows its main window", dump.get("error")):
        return
    main = dump["main"]
    r.check(main["caption"] == "Tavrel", "caption read back: Tavrel", main["caption"])
    # (The icon is checked inside the process: wine answers WM_GETICON from another process with nothing.)
    r.check(not main["menu"], "no menu bar read back")
    r.check(main["client"] == [371, 161], "collapsed: client 371 x 161 px (5565 x 2415 twips)", main["client"])
    r.check(dump["indicator"]["window"] == [0, 0, 20, 20] and not dump["indicator"]["visible"],
            "indicator 20 x 20 at (0, 0), hidden", dump["indicator"])
    texts = {c["name"]: c["text"] for c in dump["controls"]}
    for name, text in [("Frame2", "Intervel"), ("Label2", "Intervel:"), ("Text1", "00"), ("Text2", "1"),
                       ("Text3", "00"), ("Label4", " MM"), ("Option1", "Run untill stoped"), ("Label3", "more"),
                       ("Text6", "01"), ("Text7", "00"), ("Label17", "Start/Stop Hot Key: F9")]:
        r.check(texts.get(name) == text, "%s reads %r" % (name, text), texts.get(name))
    r.check(dump["focus"] == "Text1", "the focus starts in Text1", dump["focus"])
    order = app.probe("tab", len(TAB_ORDER))
    r.check(order == TAB_ORDER, "Tab order read back: " + ", ".join(TAB_ORDER), order)
    check_names(r, app, dump)
    dump = app.dump()
    r.check(app.control(dump, "Option1")["checked"] == 1 and app.control(dump, "Option2")["checked"] == 0,
            "tabbing over the option buttons selects none of them")

    app.click(dump, "Label3")
    dump = app.dump()
    r.check(dump["main"]["client"] == [371, 469] and app.control(dump, "Label3")["text"] == "less",
            "a click on more: client 469 px high (7035 twips), reads less", dump["main"]["client"])
    outer = dump["main"]["window"]
    print("e2e: expanded outer window %d x %d px" % (outer[2] - outer[0], outer[3] - outer[1]))

    # F9 starts a run; left clicks at the Normal preset reach the target about once a second. The run's
    # clicks are those after the last event before the first tap: the first may land before the tapping
    # ends.
    run_started = app.events()[-1][1] + 1 if app.events() else 0
    taps = app.tap_f9_until(running)
    if not r.check(taps > 0, "F9 held through one poll starts a run (after %d short taps)" % taps):
        return
    time.sleep(4.6)
    stop_taps = app.tap_f9_until(idle)
    r.check(stop_taps > 0, "F9 again stops the run (after %d short taps)" % stop_taps)
    presses = [t for n, t in buttons(app.events(), run_started, "L") if n == "LDOWN"]
    releases = [t for n, t in buttons(app.events(), run_started, "L") if n == "LUP"]
    gaps = [(b - a) / 1000 for a, b in zip(presses, presses[1:])]
    print("e2e: left clicks %d; intervals (ms) %s" % (len(presses), ", ".join("%.1f" % g for g in gaps)))
    if gaps:
        print("e2e: click interval mean %.2f ms, deviation from 1000 ms: mean %.2f ms, worst %.2f ms" % (
            statistics.mean(gaps), statistics.mean(abs(g - 1000) for g in gaps), max(abs(g - 1000) for g in gaps)))
    run = [n for n, _ in buttons(app.events(), run_started, "L")]
    r.check(len(presses) >= 4 and run == ["LDOWN", "LUP"] * len(presses), "left clicks, each press with its release",
            (len(presses), len(releases)))
    if emulated:
        print("e2e: under emulation the intervals are emulation's, not the program's: not checked")
    else:
        r.check(gaps and all(900 <= g <= 1150 for g in gaps), "left clicks 1000 ms apart", gaps)
    quiet_from = app.events()[-1][1] if app.events() else 0
    time.sleep(1.5)
    r.check(not buttons(app.events(), quiet_from + 1, ""), "no click after the stop")

    # Very Fast, Middle, Double click, set on the real window with pointer clicks and keys.
    dump = app.dump()
    for name, keys in [("Combo3", ["End", "Return"]), ("Combo1", ["End", "Return"]), ("Combo2", ["End", "Return"])]:
        app.click(dump, name)
        session.xdotool("key", *keys)
        time.sleep(0.3)
    dump = app.dump()
    picked = [app.control(dump, n)["selected"] for n in ("Combo3", "Combo1", "Combo2")]
    r.check(picked == [4, 2, 1] and app.control(dump, "Text3")["text"] == "1",
            "Very Fast, Middle and Double click picked on the real window", picked)
    mark = app.events()[-1][1] if app.events() else 0
    taps = app.tap_f9_until(running)
    r.check(taps > 0, "F9 starts the fast run (after %d short taps)" % taps)
    time.sleep(2.0)
    taps = app.tap_f9_until(idle)
    r.check(taps > 0, "F9 stops the fast run (after %d short taps)" % taps)
    middle = buttons(app.events(), mark + 1, "M")
    others = buttons(app.events(), mark + 1, "")
    names = [n for n, _ in middle]
    groups = [middle[i:i + 4] for i in range(0, len(middle) - len(middle) % 4, 4)]
    pauses = [(g[2][1] - g[1][1]) / 1000 for g in groups]
    presses = [(g[1][1] - g[0][1]) / 1000 for g in groups]
    print("e2e: fast run: %d middle events in %d actions; pause between the halves (ms): %s" % (
        len(middle), len(groups), ", ".join("%.1f" % p for p in pauses[:12])))
    r.check(len(others) == len(middle) and len(middle) >= 8 and len(middle) % 4 == 0,
            "only middle button events, four per action", (len(others), len(middle)))
    r.check(names == ["MDOWN", "MUP"] * (len(names) // 2), "press, release, press, release")
    if emulated:
        print("e2e: under emulation the pauses are emulation's, not the program's: only their order is checked")
    else:
        # The program sleeps 100 ms between the halves; the target sees a half late when the busy machine
        # delivers it late, which shortens the pause after it (one of 26 read 75.7 ms, after a 145.8 ms one,
        # with a make test beside): about 100 ms in the middle, and never run together.
        r.check(pauses and 80 <= statistics.median(pauses) <= 250 and min(pauses) >= 50,
                "a pause of about 100 ms between the two clicks (median; none under 50 ms)", pauses)
        r.check(presses and all(p < 50 for p in presses), "each release follows its press at once", presses)
    if len(groups) > 1:
        starts = [g[0][1] for g in groups]
        spacing = [(b - a) / 1000 for a, b in zip(starts, starts[1:])]
        print("e2e: fast run: action starts every %.1f ms (median; each tick waits out the 100 ms pause)" %
              statistics.median(spacing))

    check_keyboard(r, session, app)

    dump = app.dump()
    app.click(dump, "Label3")
    dump = app.dump()
    r.check(dump["main"]["client"] == [371, 161] and app.control(dump, "Label3")["text"] == "more",
            "a click on less: back to 161 px, reads more", dump["main"]["client"])
    app.probe("close")
    r.check(wait_until(lambda: program.poll() is not None, 10 * session.wine.slowness),
            "closing the main window ends the program")
    check_at_150_percent(r, session, build, app)


def check_at_150_percent(r, session, build, app):
    """The real program started again with the prefix's DPI at 150 % (LogPixels 144). wine64 gives the
    64-bit program 144; Debian 13's 32-bit wine gives its processes 96 whatever the prefix says (the
    wiring test tells the program 150 % in process instead), but draws their frames at 150 %: the client
    area must still be the form data's at the DPI the window was given (it was 371 x 148 there, the cut
    13 px too high, while the frame's size was taken from the DPI alone)."""
    session.run(["reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144",
                 "/f"], timeout=60)
    program = session.start([exe(build, "platform", "win32", "Tavrel.exe")])
    dump = app.probe("wait", 20000 * session.wine.slowness)
    client = dump.get("main", {}).get("client")
    at = {dpi: [round_twips(5565, dpi), round_twips(2415, dpi)] for dpi in (96, 144)}
    given = next((dpi for dpi, size in at.items() if size == client), None)
    print("e2e: at 150 %%: client %s, the form data's at %s dpi" % (client, given))
    if session.wine.emulated:
        r.check(given is not None, "at 150 %: the client area is 5565 x 2415 twips at the DPI the window was given",
                client)
    else:
        r.check(given == 144, "at 150 %: client 557 x 242 (5565 x 2415 twips at 144 dpi)", client)
    app.probe("close")
    r.check(wait_until(lambda: program.poll() is not None, 10 * session.wine.slowness),
            "at 150 %: closing the main window ends the program")


def round_twips(twips, dpi):
    """Twips in pixels at the DPI, rounded as the program rounds them (MulDiv)."""
    return (twips * dpi + 720) // 1440


PARTS = ["files", "wiring", "tick-timing", "modal-loops", "conformance", "end-to-end"]
CHECKS = [("wiring", check_wiring), ("tick-timing", check_tick_timing), ("modal-loops", check_modal_loops),
          ("conformance", check_conformance), ("end-to-end", check_end_to_end)]


class BuildResults:
    """The tally, each check named by the build it ran on, and counted for that build too."""

    def __init__(self, results, build):
        self.results = results
        self.build = build
        self.passed = 0
        self.failed = 0

    def check(self, ok, what, detail=""):
        ok = self.results.check(ok, self.build + ": " + what, detail)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        return ok


def wine_for(build, wine32_folder):
    return WINE64 if build == "win64" else wine32(wine32_folder)


def run_build(r, build, wine, parts, scenarios):
    """Every part but the files on one build, in a fresh prefix of its own wine."""
    tally = BuildResults(r, build)
    began = time.monotonic()
    if tally.check(wine.present(), "%s is there (%s)" % (wine.name, wine.loader)):
        with WineSession(wine) as session:
            for part, check in CHECKS:
                if part not in parts:
                    continue
                if part == "conformance":
                    check(tally, session, build, scenarios)
                else:
                    check(tally, session, build)
    summary = "%s under %s: %d passed, %d failed in %.0f s" % (build, wine.name, tally.passed, tally.failed,
                                                               time.monotonic() - began)
    print(summary)
    return summary


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", action="append", choices=PARTS, help="run only these parts (repeatable)")
    parser.add_argument("--build", action="append", choices=sorted(BUILDS),
                        help="run on this build only (repeatable; both by default)")
    parser.add_argument("--wine32", default=WINE32_FOLDER,
                        help="the folder of the 32-bit wine (tools/wine32-folder.sh ensure prints it)")
    parser.add_argument("--scenario", action="append", default=[],
                        help="only this conformance scenario (repeatable)")
    args = parser.parse_args()
    parts = args.only or PARTS
    # The 64-bit build first: its timing figures come from a machine not yet warmed by emulation.
    builds = [b for b in ("win64", "win32") if not args.build or b in args.build]
    r = Results()
    began = time.monotonic()
    if "files" in parts:
        check_files(r)
    summaries = []
    if not shutil_which("Xvfb"):
        r.check(False, "Xvfb is there for the programs under wine")
    elif parts != ["files"]:
        for build in builds:
            summaries.append(run_build(r, build, wine_for(build, args.wine32), parts, args.scenario))
    for line in summaries:
        print(line)
    print("windows tests took %.0f s" % (time.monotonic() - began))
    print("windows: %d passed, %d failed" % (r.passed, r.failed))
    return 0 if r.failed == 0 else 1


def shutil_which(name):
    import shutil
    return shutil.which(name)


if __name__ == "__main__":
    sys.exit(main())
