#!/usr/bin/python3
"""A stand-in for the XDG desktop portals, for the Wayland tests of the real program: the RemoteDesktop
and GlobalShortcuts interfaces on org.freedesktop.portal.Desktop at /org/freedesktop/portal/desktop,
as their documentation describes them (Request objects at .../request/SENDER/TOKEN answering with a
Response signal, Session objects with Close and Closed, the option keys, the version property).

It also stands in for the host portal registry (org.freedesktop.host.portal.Registry), as
xdg-desktop-portal 1.20 answers it: a connection is named by its first Register, before any other portal
method call on it; one already known (named, or known by the first call it made) is "already associated".

It runs on the session bus in DBUS_SESSION_BUS_ADDRESS (a private dbus-daemon the test starts) and
writes every call it receives, with its time on the monotonic clock in ms (the clock the X server's
timestamps count), as one JSON object a line to the log file. The test steers it through a control
object on the name org.tavrel.test.FakePortal: how the "user" answers, key presses of the shortcut,
the desktop revoking the sessions, the portal leaving the bus.
"""
import argparse
import itertools
import json
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
REMOTE_DESKTOP = "org.freedesktop.portal.RemoteDesktop"
GLOBAL_SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"
PROPERTIES = "org.freedesktop.DBus.Properties"
REGISTRY = "org.freedesktop.host.portal.Registry"
CONTROL_NAME = "org.tavrel.test.FakePortal"
CONTROL = "org.tavrel.test.FakePortal"
POINTER = 2
SUCCESS, CANCELLED, OTHER = 0, 1, 2


def now_ms():
    return time.monotonic() * 1000


def plain(value):
    """D-Bus values as JSON."""
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (int, float)):
        return value
    return str(value)


class Log:
    def __init__(self, path):
        self.file = open(path, "a", buffering=1)

    def write(self, kind, **fields):
        self.file.write(json.dumps({"t": round(now_ms(), 1), "kind": kind, **fields}) + "\n")


def sender_part(sender):
    return sender.lstrip(":").replace(".", "_")


class Request(dbus.service.Object):
    """One call's Request object: answers once with Response, a moment after the call returned."""

    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.portal = portal
        self.closed = False

    def answer_later(self, delay_ms, response, results):
        def send():
            if not self.closed:
                self.portal.log.write("response", path=self.__dbus_object_path__, response=response,
                                      results=plain(results))
                self.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            self.remove_from_connection()
            return False
        GLib.timeout_add(delay_ms, send)

    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST, in_signature="", out_signature="")
    def Close(self):
        self.closed = True


class Session(dbus.service.Object):
    def __init__(self, bus, path, portal, kind, owner):
        super().__init__(bus, path)
        self.portal, self.kind, self.owner = portal, kind, owner
        self.started = False
        self.restore_token = None
        self.bound = []
        self.open = True

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        self.portal.log.write("call", interface=SESSION, method="Close", path=self.__dbus_object_path__)
        self.end()

    @dbus.service.signal(SESSION, signature="a{sv}")
    def Closed(self, details):
        pass

    def end(self):
        if self.open:
            self.open = False
            self.portal.sessions.pop(self.__dbus_object_path__, None)
            self.remove_from_connection()

    def revoke(self):
        self.portal.log.write("signal", interface=SESSION, name="Closed", path=self.__dbus_object_path__)
        self.Closed(dbus.Dictionary({}, signature="sv"))
        self.end()


class Portal(dbus.service.Object):
    def __init__(self, bus, options, log):
        super().__init__(bus, PATH)
        self.bus, self.options, self.log = bus, options, log
        self.sessions = {}
        self.valid_tokens = set()
        self.token_numbers = itertools.count(1)
        self.answer = options.answer
        self.app_ids = {}  # the app id each connection is known by, from its first portal call
        self.button_delays = (0, 0)  # ms before a press, a release reaches the backend

    # --- the bits every portal call shares -------------------------------------------------------

    def record(self, interface, method, sender, *args):
        self.log.write("call", interface=interface, method=method, sender=str(sender), args=plain(list(args)))
        # The first portal method call of a connection gives it its app id: the registered one, or none.
        if interface != PROPERTIES and str(sender) not in self.app_ids:
            self.app_ids[str(sender)] = ""
            self.log.write("app_id", sender=str(sender), app_id="")

    def request(self, sender, options, delay_ms, response, results):
        token = str(options.get("handle_token", f"t{next(self.token_numbers)}"))
        path = f"{PATH}/request/{sender_part(sender)}/{token}"
        Request(self.bus, path, self).answer_later(delay_ms, response, results)
        return dbus.ObjectPath(path)

    def new_session(self, sender, options, kind):
        token = str(options.get("session_handle_token", f"s{next(self.token_numbers)}"))
        path = f"{PATH}/session/{sender_part(sender)}/{token}"
        self.sessions[path] = Session(self.bus, path, self, kind, str(sender))
        # Current portals give the handle as a string; older ones gave an object path.
        return dbus.ObjectPath(path) if self.options.object_path_handles else dbus.String(path)

    def session(self, handle, kind, sender):
        session = self.sessions.get(str(handle))
        if session is None or session.kind != kind or session.owner != str(sender):
            raise dbus.exceptions.DBusException("no such session", name="org.freedesktop.portal.Error.NotFound")
        return session

    def offered(self, interface):
        if interface == GLOBAL_SHORTCUTS and self.options.no_shortcuts:
            raise dbus.exceptions.DBusException(f"No such interface {interface}",
                                                name="org.freedesktop.DBus.Error.UnknownMethod")

    # --- properties ------------------------------------------------------------------------------

    def properties(self, interface):
        if interface == REMOTE_DESKTOP:
            return {"version": dbus.UInt32(2), "AvailableDeviceTypes": dbus.UInt32(3)}
        if interface == GLOBAL_SHORTCUTS and not self.options.no_shortcuts:
            return {"version": dbus.UInt32(1)}
        raise dbus.exceptions.DBusException(f"No such interface {interface}",
                                            name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v", sender_keyword="sender")
    def Get(self, interface, name, sender=None):
        self.record(PROPERTIES, "Get", sender, interface, name)
        values = self.properties(interface)
        if name not in values:
            raise dbus.exceptions.DBusException(name, name="org.freedesktop.DBus.Error.InvalidArgs")
        return values[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}", sender_keyword="sender")
    def GetAll(self, interface, sender=None):
        self.record(PROPERTIES, "GetAll", sender, interface)
        return self.properties(interface)

    # --- the host registry -----------------------------------------------------------------------

    @dbus.service.method(REGISTRY, in_signature="sa{sv}", out_signature="", sender_keyword="sender")
    def Register(self, app_id, options, sender=None):
        registry = self.options.registry
        if registry == "absent":  # a portal from before the registry
            raise dbus.exceptions.DBusException(f"No such interface {REGISTRY}",
                                                name="org.freedesktop.DBus.Error.UnknownMethod")
        known = str(sender) in self.app_ids
        self.log.write("call", interface=REGISTRY, method="Register", sender=str(sender), args=[str(app_id)])
        if known or registry == "associated":
            raise dbus.exceptions.DBusException(
                "Could not register app ID: Connection already associated with an application ID",
                name="org.freedesktop.portal.Error.Failed")
        if registry == "refuse":
            raise dbus.exceptions.DBusException(
                f"Could not register app ID: App info not found for '{app_id}'",
                name="org.freedesktop.portal.Error.Failed")
        self.app_ids[str(sender)] = str(app_id)
        self.log.write("app_id", sender=str(sender), app_id=str(app_id))

    # --- RemoteDesktop ---------------------------------------------------------------------------

    @dbus.service.method(REMOTE_DESKTOP, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        return self.create_session(REMOTE_DESKTOP, "remote", options, sender)

    def create_session(self, interface, kind, options, sender):
        self.offered(interface)
        self.record(interface, "CreateSession", sender, options)
        if interface == REMOTE_DESKTOP and self.answer == "fail":
            # The remote control fails before any question, as KDE's backend does without KWin's remote
            # control parts ("zkde_screencast_unstable_v1 does not seem to be available").
            return self.request(sender, options, 5, OTHER, {})
        handle = self.new_session(sender, options, kind)
        return self.request(sender, options, 5, SUCCESS, {"session_handle": handle})

    @dbus.service.method(REMOTE_DESKTOP, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def SelectDevices(self, session_handle, options, sender=None):
        self.record(REMOTE_DESKTOP, "SelectDevices", sender, session_handle, options)
        session = self.session(session_handle, "remote", sender)
        ok = int(options.get("types", 0)) & POINTER
        session.restore_token = str(options["restore_token"]) if "restore_token" in options else None
        session.persist = int(options.get("persist_mode", 0))
        return self.request(sender, options, 5, SUCCESS if ok else OTHER, {})

    @dbus.service.method(REMOTE_DESKTOP, in_signature="osa{sv}", out_signature="o", sender_keyword="sender")
    def Start(self, session_handle, parent_window, options, sender=None):
        self.record(REMOTE_DESKTOP, "Start", sender, session_handle, parent_window, options)
        session = self.session(session_handle, "remote", sender)
        if session.restore_token in self.valid_tokens:
            # A token of an earlier session: the desktop restores it without asking.
            self.valid_tokens.discard(session.restore_token)
            self.log.write("restored", token=session.restore_token)
            answer, delay = "grant-token", 5
        else:
            self.log.write("question", interface=REMOTE_DESKTOP)
            answer, delay = self.answer, self.options.answer_ms
        if answer == "refuse":
            session.end()
            return self.request(sender, options, delay, CANCELLED, {})
        session.started = True
        results = {"devices": dbus.UInt32(POINTER), "clipboard_enabled": False}
        if answer == "grant-token" and session.persist == 2:
            token = f"tok-{next(self.token_numbers)}-{int(now_ms())}"
            self.valid_tokens.add(token)
            results["restore_token"] = token
            results["persist_mode"] = dbus.UInt32(2)
        return self.request(sender, options, delay, SUCCESS, results)

    @dbus.service.method(REMOTE_DESKTOP, in_signature="oa{sv}iu", out_signature="", sender_keyword="sender",
                         async_callbacks=("done", "failed"))
    def NotifyPointerButton(self, session_handle, options, button, state, sender=None, done=None, failed=None):
        self.record(REMOTE_DESKTOP, "NotifyPointerButton", sender, session_handle, options, button, state)
        session = self.session(session_handle, "remote", sender)
        if not session.started:
            raise dbus.exceptions.DBusException("session not started", name="org.freedesktop.portal.Error.NotAllowed")
        # The real portal hands each call to the desktop's backend on a thread of its own: a call that
        # comes later may get there first. The stand-in hands it over after the delay set for presses or
        # releases, logs it as handled then, and answers.
        delay = self.button_delays[0 if state == 1 else 1]

        def handle():
            self.log.write("handled", button=int(button), pressed=int(state) == 1)
            done()
            return False
        if delay > 0:
            GLib.timeout_add(delay, handle)
        else:
            handle()

    # --- GlobalShortcuts -------------------------------------------------------------------------

    @dbus.service.method(GLOBAL_SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session_handle, shortcuts, parent_window, options, sender=None):
        self.offered(GLOBAL_SHORTCUTS)
        self.record(GLOBAL_SHORTCUTS, "BindShortcuts", sender, session_handle, shortcuts, parent_window, options)
        session = self.session(session_handle, "shortcuts", sender)
        self.log.write("question", interface=GLOBAL_SHORTCUTS)
        if self.answer == "refuse":
            return self.request(sender, options, self.options.answer_ms, CANCELLED, {})
        session.bound = [str(shortcut_id) for shortcut_id, _ in shortcuts]
        bound = [(shortcut_id, {"description": props.get("description", ""),
                                "trigger_description": self.options.trigger})
                 for shortcut_id, props in shortcuts]
        return self.request(sender, options, self.options.answer_ms, SUCCESS,
                            {"shortcuts": dbus.Array(bound, signature="(sa{sv})")})

    @dbus.service.method(GLOBAL_SHORTCUTS, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def ListShortcuts(self, session_handle, options, sender=None):
        self.offered(GLOBAL_SHORTCUTS)
        self.record(GLOBAL_SHORTCUTS, "ListShortcuts", sender, session_handle, options)
        session = self.session(session_handle, "shortcuts", sender)
        listed = [(shortcut_id, {"description": "", "trigger_description": self.options.trigger})
                  for shortcut_id in session.bound]
        return self.request(sender, options, 5, SUCCESS, {"shortcuts": dbus.Array(listed, signature="(sa{sv})")})

    @dbus.service.signal(GLOBAL_SHORTCUTS, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(GLOBAL_SHORTCUTS, signature="osta{sv}")
    def Deactivated(self, session_handle, shortcut_id, timestamp, options):
        pass

    def shortcut_signals(self, *names):
        """Sends the signals for every bound shortcut, back to back, and logs them afterwards."""
        sent = []
        for name in names:
            for path, session in list(self.sessions.items()):
                for shortcut_id in session.bound:
                    getattr(self, name)(dbus.ObjectPath(path), shortcut_id, dbus.UInt64(int(now_ms())),
                                        dbus.Dictionary({}, signature="sv"))
                    sent.append((name, path, shortcut_id))
        for name, path, shortcut_id in sent:
            self.log.write("signal", interface=GLOBAL_SHORTCUTS, name=name, session=path, shortcut=shortcut_id)


class DesktopPortal(Portal):
    """Both interfaces on one object. They share the name CreateSession; dbus-python finds a method
    by its name and interface along the classes, so the second one lives in this subclass."""

    @dbus.service.method(GLOBAL_SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        return self.create_session(GLOBAL_SHORTCUTS, "shortcuts", options, sender)


class Control(dbus.service.Object):
    def __init__(self, bus, portal, loop):
        super().__init__(bus, "/control")
        self.portal, self.loop = portal, loop

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def SetAnswer(self, answer):
        self.portal.answer = str(answer)

    @dbus.service.method(CONTROL, in_signature="", out_signature="")
    def Press(self):
        self.portal.shortcut_signals("Activated")

    @dbus.service.method(CONTROL, in_signature="", out_signature="")
    def Release(self):
        self.portal.shortcut_signals("Deactivated")

    @dbus.service.method(CONTROL, in_signature="i", out_signature="")
    def Hold(self, milliseconds):
        """Down now, up after the given time, timed here rather than by the caller."""
        self.portal.shortcut_signals("Activated")
        GLib.timeout_add(int(milliseconds), lambda: self.portal.shortcut_signals("Deactivated") and False)

    @dbus.service.method(CONTROL, in_signature="", out_signature="")
    def Tap(self):
        """Down and up at once, both between two polls of the program."""
        self.portal.shortcut_signals("Activated", "Deactivated")

    @dbus.service.method(CONTROL, in_signature="ii", out_signature="")
    def ButtonDelays(self, press_ms, release_ms):
        """How long each press and each release takes to reach the backend from now on."""
        self.portal.button_delays = (int(press_ms), int(release_ms))

    @dbus.service.method(CONTROL, in_signature="", out_signature="")
    def Revoke(self):
        for session in list(self.portal.sessions.values()):
            session.revoke()

    @dbus.service.method(CONTROL, in_signature="", out_signature="")
    def Vanish(self):
        self.portal.log.write("vanish")
        GLib.idle_add(self.loop.quit)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--log", required=True)
    parser.add_argument("--answer", choices=("grant", "grant-token", "refuse", "fail"), default="grant-token")
    parser.add_argument("--answer-ms", type=int, default=150, help="how long the user takes to answer")
    parser.add_argument("--no-shortcuts", action="store_true", help="a desktop without GlobalShortcuts")
    parser.add_argument("--object-path-handles", action="store_true", help="session handles as object paths")
    parser.add_argument("--registry", choices=("accept", "refuse", "absent", "associated"), default="accept",
                        help="how the host registry answers Register (absent: a portal before the registry; "
                             "associated: every connection already known by another name)")
    parser.add_argument("--trigger", default="F9", help="the key the desktop gives the shortcut; empty for none")
    options = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    log = Log(options.log)
    portal = DesktopPortal(bus, options, log)
    control = Control(bus, portal, loop)
    names = [dbus.service.BusName(BUS_NAME, bus), dbus.service.BusName(CONTROL_NAME, bus)]
    log.write("ready")
    print("ready", flush=True)
    loop.run()
    del names, control
    return 0


if __name__ == "__main__":
    sys.exit(main())
