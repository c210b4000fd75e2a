#!/usr/bin/python3
"""The real Tavrel program on a Wayland session, against a stand-in for the desktop portals, for what the
real desktops here cannot show (tests/linux/real_desktops.py runs the program on KDE and GNOME as Debian
ships them): restore tokens, which came with version 2 of the remote-desktop portal (Debian 12's is
version 1); a refusal on a desktop that asks (KDE 5.27 never asks a program outside a sandbox, and GNOME's
is shown on the real one); a desktop that revokes the session mid-run (neither desktop here has a stop
that a test can press); a shortcut whose release the desktop never reports; and no portal at all.

Each test starts a private session bus, puts tests/linux/fake_portal.py on it and starts the program with
WAYLAND_DISPLAY set (its windows stay on the Xvfb in DISPLAY). The portal logs every call with its time;
clicks that go the X11 way land in the recording window. XDG_STATE_HOME is a folder of the test's own.
Every wait is bounded and every process started here is ended by its id.
"""
import argparse
import os
import sys
import tempfile
import time

import launch_unit
import portal_session as ps
import xsession
from xsession import check, presses, wait_for

ARGS = None
FIGURES = []


class Setup:
    """The bus, the portal (unless there is none), the recording window and the program, ended in the
    reverse order."""

    def __init__(self, workdir, *portal_options, portal=True):
        self.workdir = workdir
        self.state_home = os.path.join(workdir, "state")
        self.bus = ps.SessionBus(workdir)
        self.portal = self.recorder = None
        self.programs = []
        try:
            self.portal = ps.FakePortal(self.bus, workdir, *portal_options) if portal else None
            self.recorder = xsession.Recorder(ARGS.xrecorder, workdir)
        except Exception:
            self.stop()
            raise

    def start(self, wait_for_portal=True, prefix=()):
        """The program, once the desktop has answered its questions (when there is a portal)."""
        output = os.path.join(self.workdir, f"tavrel-{len(self.programs)}.out")
        starts = len(self.portal.calls("Start")) if self.portal else 0
        tavrel = xsession.Tavrel(ARGS.tavrel, prefix=prefix, env=ps.wayland_env(self.bus, self.state_home),
                                 output=output)
        self.programs.append(tavrel)
        if self.portal and wait_for_portal:
            wait_for(lambda: len(self.portal.calls("Start")) > starts, 5, "the program's Start")
            start = self.portal.calls("Start")[-1]
            path = ps.request_path(start["sender"], start["args"][2]["handle_token"])
            wait_for(lambda: [e for e in self.portal.entries() if e["kind"] == "response" and e["path"] == path],
                     5, "the desktop's answer to Start")
            time.sleep(0.2)  # the Response reaches the program
        return tavrel

    def stderr_of(self, tavrel):
        tavrel.stop()
        return self.said_so_far(tavrel)

    @staticmethod
    def said_so_far(tavrel):
        with open(tavrel.output.name) as out:
            return out.read()

    def stop(self):
        for tavrel in self.programs:
            tavrel.stop()
        for process in (self.recorder, self.portal):
            if process:
                process.stop()
        self.bus.stop()


def check_once_a_second(times, what):
    gaps = [round(b - a) for a, b in zip(times, times[1:])]
    check(all(700 <= gap <= 1500 for gap in gaps), f"{what}: gaps between clicks {gaps} ms")
    return gaps


# --- the tests -------------------------------------------------------------------------------------

def test_normalRun_clicksThroughThePortalOnceASecond_tokenSavedPrivately(workdir):
    setup = Setup(workdir, "--answer", "grant-token")
    try:
        tavrel = setup.start()
        check(setup.portal.granted() and setup.portal.shortcut_bound(), "the desktop's answers did not go out")
        setup.recorder.point_into()
        ps.tap_shortcut_until(tavrel, setup.portal, running=True)
        started = time.monotonic() * 1000
        time.sleep(3.4)
        ps.tap_shortcut_until(tavrel, setup.portal, running=False)
        clicks = ps.portal_presses(setup.portal.button_events(started), ps.BTN_LEFT)
        check(3 <= len(clicks) <= 5, f"{len(clicks)} left clicks through the portal in about 3.4 s")
        gaps = check_once_a_second(clicks, "Normal through the portal")
        check(not setup.recorder.events(), f"clicks went the X11 way too: {setup.recorder.events()}")
        FIGURES.append(f"Normal through the portal: {len(clicks)} clicks, gaps {gaps} ms")

        token = ps.token_file(setup.state_home)
        check(ps.file_mode(token) == 0o600, f"the token file's mode is {oct(ps.file_mode(token))}")
        check(ps.file_mode(os.path.dirname(token)) == 0o700, "the token's folder is open to others")
        given = [e["results"]["restore_token"] for e in setup.portal.entries()
                 if e["kind"] == "response" and "restore_token" in e.get("results", {})]
        with open(token) as saved:
            check(saved.read() == given[-1] + "\n", "the saved token is not the one the desktop gave")
        check(sorted(os.listdir(os.path.dirname(token))) == ["remote-desktop-token"], "a stray file beside the token")
        said = setup.stderr_of(tavrel)
        check("desktop services: XDG desktop portals" in said, f"the program said: {said!r}")
        if ARGS.print_log:
            print("--- the stand-in portal's log of this run (t: monotonic ms) ---")
            for entry in setup.portal.entries():
                print(f"  {entry}")
    finally:
        setup.stop()


def test_slowPortal_doubleClicks_eachPressReachesTheBackendBeforeItsRelease_releasesDuringThePause(workdir):
    """A portal whose backend gets each press 40 ms late and each release at once, as its threads may hand
    them over: a release sent before its press's answer would get there first. "Very Fast" double clicks:
    every press reaches the backend before its release, none lost, and each first release during the
    double click's 100 ms pause, before the second press is sent."""
    setup = Setup(workdir, "--answer", "grant")
    try:
        tavrel = setup.start()
        setup.portal.control("ButtonDelays", 40, 0)
        tavrel.click_at(xsession.MORE_LABEL)
        wait_for(lambda: xsession.geometry(tavrel.main)["height"] == xsession.EXPANDED_CLIENT_HEIGHT, 3, "expanded")
        tavrel.pick(xsession.PRESET_LIST, "End", "Return")
        tavrel.pick(xsession.ACTION_LIST, "End", "Return")
        setup.recorder.point_into()
        ps.tap_shortcut_until(tavrel, setup.portal, running=True)
        time.sleep(2)
        ps.tap_shortcut_until(tavrel, setup.portal, running=False)
        time.sleep(0.5)
        handled = [(e["button"], e["pressed"], e["t"]) for e in setup.portal.entries() if e["kind"] == "handled"]
        sent = setup.portal.button_events()
        check(len(handled) == len(sent) and len(sent) >= 8 and len(sent) % 4 == 0,
              f"{len(sent)} button events sent, {len(handled)} reached the backend")
        ps.portal_presses(handled, ps.BTN_LEFT)  # each press followed by its release, at the backend
        check([pressed for _, pressed, _ in handled] == [True, False] * (len(handled) // 2),
              f"the backend got {[pressed for _, pressed, _ in handled]}")
        for first in range(0, len(sent), 4):
            release_handled, second_press_sent = handled[first + 1][2], sent[first + 2][2]
            check(release_handled < second_press_sent,
                  f"a double click's first release reached the backend at {release_handled:.0f} ms, after its "
                  f"second press was sent at {second_press_sent:.0f} ms")
        check(not setup.recorder.events(), f"clicks went the X11 way too: {setup.recorder.events()}")
        FIGURES.append(f"slow portal, double clicks: {len(sent) // 4} double clicks, every press before its release "
                       f"at the backend")
    finally:
        setup.stop()


def test_refusedOrMissing_clicksAndF9GoTheX11Way(workdir):
    """The desktop says no; its remote control fails (a stand-in's: no real desktop here fails honestly, the
    one seen failing was a KDE without KWin's remote-control parts); there is no portal at all. Each way the
    program says which way its clicks go and why."""
    x11_way = "tavrel: the clicks go the X11 way and reach XWayland windows only: "
    cases = [("refused", ("--answer", "refuse"), True, False,
              ["tavrel: desktop services: XDG desktop portals", x11_way + "the remote control was refused"]),
             ("failing", ("--answer", "fail"), True, False,
              ["tavrel: desktop services: XDG desktop portals",
               x11_way + "the desktop's remote control failed (CreateSession answered 2, 4 times)"]),
             ("no portal", (), False, False,
              ["tavrel: desktop services: X11 (XTest clicks, F9 from the key map)\n",
               x11_way + "no desktop portal with remote control answers"])]
    for name, options, portal, clicks_through_portal, lines in cases:
        case_dir = tempfile.mkdtemp(dir=workdir)
        setup = Setup(case_dir, *options, portal=portal)
        try:
            tavrel = setup.start(wait_for_portal=name != "failing")  # a failing portal asks nothing
            setup.recorder.point_into()

            def toggle_until(running):
                # Each tap through the desktop's shortcut where the desktop holds it by then (a refusal of the
                # remote control leaves the shortcut bound, and the bind may be answered between two taps),
                # else into the X key map.
                wanted = tavrel.running_clicks if running else tavrel.idle
                for _ in range(10):
                    if wanted():
                        return
                    xsession.at_a_random_phase_of_the_f9_poll()
                    if setup.portal and setup.portal.shortcut_bound():
                        setup.portal.control("Hold", 60)
                    else:
                        xsession.x("xdotool", "keydown", "F9", "sleep", "0.06", "keyup", "F9")
                    try:
                        wait_for(wanted, 0.6, "the toggle")
                        return
                    except xsession.TestFailure:
                        pass
                raise xsession.TestFailure(f"{name}: F9 did not {'start' if running else 'stop'} the click run")

            toggle_until(True)
            wait_for(lambda: presses(setup.recorder.events(), 1) or (setup.portal and setup.portal.button_events()),
                     3, f"{name}: the first click")
            time.sleep(1.2)
            toggle_until(False)
            x11 = presses(setup.recorder.events(), 1)
            portal_clicks = ps.portal_presses(setup.portal.button_events(), ps.BTN_LEFT) if setup.portal else []
            if clicks_through_portal:
                check(portal_clicks and not x11, f"{name}: {len(portal_clicks)} portal clicks, {len(x11)} X11 ones")
            else:
                check(x11 and not portal_clicks, f"{name}: {len(x11)} X11 clicks, {len(portal_clicks)} portal ones")
            # A failing portal is asked again three times, a second apart, before the program says so.
            wait_for(lambda: all(line in setup.said_so_far(tavrel) for line in lines), 10,
                     f"{name}: the program to say {lines}")
            said = setup.stderr_of(tavrel)
            for line in lines:
                check(said.count(line) == 1, f"{name}: the program did not say {line!r} once: {said!r}")
        finally:
            setup.stop()


def test_restoreToken_passedBackNextStart_badOrUnknownTokenMeansOneQuestion(workdir):
    setup = Setup(workdir, "--answer", "grant-token", "--object-path-handles")
    token = ps.token_file(setup.state_home)
    try:
        def questions():
            return [e for e in setup.portal.entries() if e["kind"] == "question" and "RemoteDesktop" in e["interface"]]

        def last_select_options():
            return setup.portal.calls("SelectDevices")[-1]["args"][1]

        first = setup.start()
        check(len(questions()) == 1 and os.path.exists(token), "the first start did not ask and save a token")
        with open(token) as saved:
            first_token = saved.read().strip()
        first.stop()

        second = setup.start()
        options = last_select_options()
        check(options.get("restore_token") == first_token and options.get("persist_mode") == 2 and
              options.get("types") == 2, f"the second start's SelectDevices options: {options}")
        check(len(questions()) == 1, "the second start asked the user again")
        with open(token) as saved:
            check(saved.read().strip() not in ("", first_token), "the new token was not saved")
        second.stop()

        for damage in (b"\x00\xff garbage \n\n" * 40, b"tok-that-this-desktop-never-gave\n", b""):
            with open(token, "wb") as out:
                out.write(damage)
            asked = len(questions())
            program = setup.start()
            check(len(questions()) == asked + 1, f"a token file of {damage[:12]!r} did not mean one question")
            sent = last_select_options().get("restore_token")
            check(sent is None if damage.startswith(b"\x00") or not damage else sent == damage.decode().strip(),
                  f"token sent for {damage[:12]!r}: {sent!r}")
            check(program.running(), "the program did not carry on")
            setup.recorder.point_into()
            ps.tap_shortcut_until(program, setup.portal, running=True)
            wait_for(lambda: setup.portal.button_events(), 3, "a click through the restored portal")
            ps.tap_shortcut_until(program, setup.portal, running=False)
            program.stop()
    finally:
        setup.stop()


def test_shortcut_neverReleased_aPressCountsOnce(workdir):
    """A desktop that has not yet sent a release: one press counts once, however long it stays down."""
    setup = Setup(workdir, "--answer", "grant")
    try:
        tavrel = setup.start()
        spy, spy_log = xsession.watch_main_window(tavrel, workdir, "spy-unreleased")
        setup.portal.control("Press")
        time.sleep(1.5)
        spy.stop()
        check(xsession.state_changes(spy_log) == 1 and tavrel.running_clicks(),
              f"a press never released made {xsession.state_changes(spy_log)} toggles")
        setup.portal.control("Release")
        ps.tap_shortcut_until(tavrel, setup.portal, running=False)
    finally:
        setup.stop()


def test_sessionRevokedMidRun_clicksGoOnTheX11WayAtOnce_noneLostOrDoubled_nextStartAsksAgain(workdir):
    setup = Setup(workdir, "--answer", "grant")
    try:
        tavrel = setup.start()
        setup.recorder.point_into()
        ps.tap_shortcut_until(tavrel, setup.portal, running=True)
        time.sleep(2.5)
        setup.portal.control("Revoke")
        time.sleep(2.5)
        tavrel.tap_f9_until(running=False)  # the shortcut went with the session: the key map
        through_portal = ps.portal_presses(setup.portal.button_events(), ps.BTN_LEFT)
        # The X server counts milliseconds on the same monotonic clock, in 32 bits.
        x11 = [ms + (int(through_portal[-1]) >> 32 << 32) for ms in presses(setup.recorder.events(), 1)]
        check(through_portal and x11, f"{len(through_portal)} portal clicks, {len(x11)} X11 ones")
        check(through_portal[-1] < x11[0], "clicks went both ways at once")
        check_once_a_second(through_portal + x11, "clicks across the switch")
        said = setup.stderr_of(tavrel)
        check("the clicks go the X11 way and reach XWayland windows only: the desktop ended the remote control"
              in said, f"the program did not say where its clicks go: {said!r}")
        FIGURES.append(f"revoked: last portal click to first X11 click {x11[0] - through_portal[-1]:.0f} ms")
        tavrel.stop()
        creates = len(setup.portal.calls("CreateSession"))
        setup.start()
        check(len(setup.portal.calls("CreateSession")) > creates, "the next start did not ask again")
    finally:
        setup.stop()


REFUSED_NAME = "tavrel: the desktop portals did not take the app id org.tavrel.Tavrel ("


def test_registry_namedBeforeItsFirstPortalCall_aRefusalSaidInThePortalsWords(workdir):
    """The program names itself to the host registry on its own connection before its first portal call
    there (the stand-in gives a connection its name at its first call, as xdg-desktop-portal 1.20 does).
    The registry takes the name, refuses it (no desktop entry), is absent (a portal before it), or knows
    the connection already (as when the desktop launched the program under its desktop entry, in a unit
    named after it): the clicks go through the portal each way, and only a refusal is said, once, in the
    portal's words."""
    cases = [("accepted", "accept", None, "org.tavrel.Tavrel", None),
             ("refused", "refuse", None, "", "App info not found for 'org.tavrel.Tavrel'"),
             ("absent", "absent", None, "", None),
             ("already known, launched from a terminal", "associated", None, "", "already associated"),
             ("already known, launched under the desktop entry", "associated", "gnome", "", None)]
    for name, registry, launched_by, app_id, refusal in cases:
        case_dir = tempfile.mkdtemp(dir=workdir)
        setup = Setup(case_dir, "--answer", "grant", "--registry", registry)
        unit = launch_unit.LaunchUnit(launched_by) if launched_by else None
        try:
            tavrel = setup.start(prefix=unit.wrap([]) if unit else ())
            sender = setup.portal.calls("Start")[-1]["sender"]
            named = [e["app_id"] for e in setup.portal.entries() if e["kind"] == "app_id" and e["sender"] == sender]
            first = [c for c in setup.portal.calls() if c["sender"] == sender and c["interface"] != ps.PROPERTIES]
            setup.recorder.point_into()
            ps.tap_shortcut_until(tavrel, setup.portal, running=True)
            wait_for(lambda: setup.portal.button_events(), 3, f"{name}: a click through the portal")
            ps.tap_shortcut_until(tavrel, setup.portal, running=False)
            said = setup.stderr_of(tavrel)
            FIGURES.append(f"registry {name}: the connection is known as {named}; said "
                           f"{[line for line in said.splitlines() if REFUSED_NAME in line]}")
            check(registry == "absent" or first[0]["method"] == "Register",
                  f"{name}: the program's first portal call was {first[0]['method']}, not Register")
            check(named == [app_id], f"{name}: the portal knows the program's connection as {named}")
            if refusal:
                check(said.count(REFUSED_NAME) == 1 and refusal in said,
                      f"{name}: the refusal ({refusal}) was not said once: {said!r}")
            else:
                check(REFUSED_NAME not in said, f"{name}: a refusal was said: {said!r}")
        finally:
            setup.stop()
            if unit:
                unit.remove()


def test_shortcutWithNoKeyOrAnotherKey_saidOnce_F9FromTheKeyMapAsWell(workdir):
    """The desktop lists the shortcut with no key (F9 taken by another of its shortcuts, or cleared by the
    user), or with another key than F9: F9 then works the X11 way, from the key map, and the program says
    so once, naming the key the desktop chose; that key toggles as well."""
    cases = [("no key", "", "with no key"), ("another key", "Ctrl+F10", "the key Ctrl+F10, not F9")]
    for name, trigger, notice in cases:
        case_dir = tempfile.mkdtemp(dir=workdir)
        setup = Setup(case_dir, "--answer", "grant", "--trigger", trigger)
        try:
            tavrel = setup.start()
            wait_for(setup.portal.shortcut_bound, 5, f"{name}: the shortcut's bind")
            setup.recorder.point_into()
            tavrel.tap_f9_until(running=True)  # the key map
            tavrel.tap_f9_until(running=False)
            if trigger:
                ps.tap_shortcut_until(tavrel, setup.portal, running=True)
                ps.tap_shortcut_until(tavrel, setup.portal, running=False)
            said = setup.stderr_of(tavrel)
            lines = [line for line in said.splitlines() if "shortcut to start and stop the clicks" in line]
            FIGURES.append(f"shortcut with {name}: the program said {lines}")
            check(len(lines) == 1 and notice in lines[0], f"{name}: the program said {lines}")
        finally:
            setup.stop()


def restart_portal(setup, number, *options):
    """The stand-in portal leaves the bus (as a crashed one does) and another starts in its place (as the bus
    starts one on demand); returns the new one."""
    setup.portal.control("Vanish")
    setup.portal.popen.wait(timeout=10)
    setup.portal = ps.FakePortal(setup.bus, setup.workdir, "--answer", "grant", *options, log_name=f"portal-{number}.log")
    return setup.portal


def test_portalRestarted_namedAgainFirst_aRefusalSaid_askedNoMoreThanFiveTimes(workdir):
    """The portal leaves the bus and a new one takes its place: the program names itself to the new one
    before it asks anything (the new one refuses the name: the program says so, and goes on nameless
    through it); a portal that leaves again and again is asked five times in a run, no more, and the
    program says when it stops asking. The stand-in shows what no real desktop here does on demand: a
    portal started anew that refuses the name, and one that keeps leaving."""
    setup = Setup(workdir, "--answer", "grant")
    try:
        tavrel = setup.start()
        portal = restart_portal(setup, 1, "--registry", "refuse")
        wait_for(portal.granted, 10, "the remote control granted by the new portal")
        calls = [c for c in portal.calls() if c["interface"] != ps.PROPERTIES]
        check(calls and calls[0]["method"] == "Register", f"the new portal's first call: {calls[:1]}")
        wait_for(lambda: REFUSED_NAME in setup.said_so_far(tavrel), 5, "the refusal of the new portal said")
        for number in range(2, 7):  # five more departures: the fifth ask is the last
            portal = restart_portal(setup, number)
            if number < 6:
                wait_for(portal.granted, 10, f"the remote control granted by portal {number}")
        time.sleep(2.0)
        last_calls = [c for c in portal.calls() if c["interface"] != ps.PROPERTIES]
        said = setup.stderr_of(tavrel)
        gave_up = [line for line in said.splitlines() if "is not asked again" in line]
        FIGURES.append(f"the portal restarted six times: the program said {gave_up}; the seventh portal got "
                       f"{[c['method'] for c in last_calls]}")
        check(said.count(REFUSED_NAME) == 1, f"the new portal's refusal was not said once: {said!r}")
        check(len(gave_up) == 1 and not last_calls, f"after six departures: {gave_up}, {last_calls}")
    finally:
        setup.stop()


def test_x11Session_saysX11AndTouchesNoBus(workdir):
    bus = ps.SessionBus(workdir)
    portal = ps.FakePortal(bus, workdir)
    tavrel = None
    try:
        env = ps.wayland_env(bus, os.path.join(workdir, "state"))
        del env["WAYLAND_DISPLAY"]
        tavrel = xsession.Tavrel(ARGS.tavrel, env=env, output=os.path.join(workdir, "x11.out"))
        time.sleep(1)
        tavrel.stop()
        with open(os.path.join(workdir, "x11.out")) as out:
            said = out.read()
        check("tavrel: desktop services: X11 (XTest clicks, F9 from the key map)\n" in said, f"it said {said!r}")
        check(not portal.calls(), f"the program called the portal on an X11 session: {portal.calls()}")
        check(not os.path.exists(os.path.join(workdir, "state")), "the program wrote a state folder on X11")
    finally:
        if tavrel:
            tavrel.stop()
        portal.stop()
        bus.stop()


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    for tool in ("tavrel", "xrecorder"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("--print-log", action="store_true", help="print the portal's log of the Normal run")
    parser.add_argument("tests", nargs="*", help="run only the tests whose names contain one of these")
    ARGS = parser.parse_args()
    return xsession.run_tests(xsession.tests_of(globals()), FIGURES, "tavrel-portal-", ARGS.tests)


if __name__ == "__main__":
    sys.exit(main())
