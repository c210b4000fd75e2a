"""The test's own hands on a real Wayland desktop: pointer motion, buttons and keys injected at the
compositor, where a person's would come from, so that they reach native Wayland windows and XWayland
alike and the compositor's shortcuts see them.

KDE: a remote-desktop session of the test's own through the desktop portal (KDE 5.27 grants it to a
program outside a sandbox without asking; Plasma 6 asks, and the test answers). GNOME: Mutter's own
remote-desktop D-Bus API. Either way one session
is kept for the whole test (short-lived sessions lose events on Mutter). Needs Debian's python3-dbus
and python3-gi, so this runs under the system's Python.
"""
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

from xsession import TestFailure

BTN_LEFT = 0x110
KEY_F9 = 67  # evdev
KEY_ESC = 1
# Far enough to reach any corner from anywhere: the compositor keeps the pointer on the screen, so a
# corner is a place that any pointer acceleration reaches exactly.
FAR = 20000
CORNERS = {"top-left": (-FAR, -FAR), "top-right": (FAR, -FAR), "bottom-left": (-FAR, FAR),
           "bottom-right": (FAR, FAR)}


class CompositorInput:
    inset = 0  # pixels from the corner inwards, where the desktop places windows a pixel off (KWin 6)

    def move_to_corner(self, corner):
        dx, dy = CORNERS[corner]
        self.motion(dx, dy)
        time.sleep(0.05)
        self.motion(dx, dy)  # once more: the first may be spent getting off another edge
        if self.inset:
            time.sleep(0.05)
            self.motion(-self.inset if dx > 0 else self.inset, -self.inset if dy > 0 else self.inset)

    def tap(self, keycode, held_ms):
        self.key(keycode, True)
        time.sleep(held_ms / 1000)
        self.key(keycode, False)

    def click(self, button=BTN_LEFT):
        self.button(button, True)
        self.button(button, False)


class PortalInput(CompositorInput):
    """Pointer and keyboard through a RemoteDesktop session of the portal (KDE)."""

    def __init__(self, bus_address, timeout=30):
        self.bus = dbus.bus.BusConnection(bus_address, mainloop=dbus.mainloop.glib.DBusGMainLoop())
        portal = self.bus.get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop")
        self.portal = dbus.Interface(portal, "org.freedesktop.portal.RemoteDesktop")
        self.sender = self.bus.get_unique_name()[1:].replace(".", "_")
        self.count = 0
        results = self._request("CreateSession", options={"session_handle_token": "tavreltest"}, timeout=timeout)
        self.session = dbus.ObjectPath(results["session_handle"])
        self._request("SelectDevices", self.session, options={"types": dbus.UInt32(1 | 2)}, timeout=timeout)
        started = self._request("Start", self.session, "", timeout=timeout)
        if int(started.get("devices", 0)) & 3 != 3:
            raise TestFailure(f"the test's own remote-desktop session got devices {started.get('devices')}")

    def _request(self, method, *arguments, options=None, timeout=30):
        self.count += 1
        token = f"tavreltest{self.count}"
        path = f"/org/freedesktop/portal/desktop/request/{self.sender}/{token}"
        answer = {}
        match = self.bus.add_signal_receiver(lambda code, results: answer.update(code=int(code), results=results),
                                             "Response", "org.freedesktop.portal.Request", None, path)
        try:
            getattr(self.portal, method)(*arguments, dict(options or {}, handle_token=token))
            context = GLib.MainContext.default()
            deadline = time.monotonic() + timeout
            while "code" not in answer and time.monotonic() < deadline:
                while context.iteration(False):
                    pass
                time.sleep(0.005)
        finally:
            match.remove()
        if answer.get("code") != 0:
            raise TestFailure(f"the test's own {method} was answered {answer.get('code')}")
        return answer["results"]

    def motion(self, dx, dy):
        self.portal.NotifyPointerMotion(self.session, {}, dbus.Double(dx), dbus.Double(dy))

    def button(self, button, pressed):
        self.portal.NotifyPointerButton(self.session, {}, dbus.Int32(button), dbus.UInt32(1 if pressed else 0))

    def key(self, keycode, pressed):
        self.portal.NotifyKeyboardKeycode(self.session, {}, dbus.Int32(keycode), dbus.UInt32(1 if pressed else 0))

    def close(self):
        try:
            self.bus.call_blocking("org.freedesktop.portal.Desktop", self.session, "org.freedesktop.portal.Session",
                                   "Close", "", [])
        except dbus.DBusException:
            pass
        self.bus.close()


class MutterInput(CompositorInput):
    """Pointer and keyboard through Mutter's own remote-desktop API (GNOME)."""

    screen = None

    def __init__(self, bus_address, screen_cast=None):
        """screen_cast: the screen's (width, height) where the session must record it and place the pointer
        at absolute points of it: GNOME Shell 48 headless gave a native Wayland window the pointer's enter
        and buttons (the program's clicks too) only then; bare Mutter 48 did without."""
        self.bus = dbus.bus.BusConnection(bus_address)
        service = "org.gnome.Mutter.RemoteDesktop"
        desktop = dbus.Interface(self.bus.get_object(service, "/org/gnome/Mutter/RemoteDesktop"), service)
        self.path = str(desktop.CreateSession())
        self.session = dbus.Interface(self.bus.get_object(service, self.path), "org.gnome.Mutter.RemoteDesktop.Session")
        if screen_cast:
            session_id = self.bus.get_object(service, self.path).Get(
                "org.gnome.Mutter.RemoteDesktop.Session", "SessionId", dbus_interface="org.freedesktop.DBus.Properties")
            cast = "org.gnome.Mutter.ScreenCast"
            casts = dbus.Interface(self.bus.get_object(cast, "/org/gnome/Mutter/ScreenCast"), cast)
            recording = casts.CreateSession({"remote-desktop-session-id": session_id})
            self.stream = dbus.Interface(self.bus.get_object(cast, recording), f"{cast}.Session").RecordMonitor("", {})
            self.screen = screen_cast
        self.session.Start()

    def move_to_corner(self, corner):
        if not self.screen:
            return super().move_to_corner(corner)
        dx, dy = CORNERS[corner]
        inset = max(self.inset, 2)
        x = self.screen[0] - 1 - inset if dx > 0 else inset
        y = self.screen[1] - 1 - inset if dy > 0 else inset
        self.session.NotifyPointerMotionAbsolute(self.stream, dbus.Double(x), dbus.Double(y))
        return None

    def motion(self, dx, dy):
        self.session.NotifyPointerMotionRelative(dbus.Double(dx), dbus.Double(dy))

    def button(self, button, pressed):
        self.session.NotifyPointerButton(dbus.Int32(button), dbus.Boolean(pressed))

    def key(self, keycode, pressed):
        self.session.NotifyKeyboardKeycode(dbus.UInt32(keycode), dbus.Boolean(pressed))

    def close(self):
        try:
            self.session.Stop()
        except dbus.DBusException:
            pass
        self.bus.close()


def for_desktop(desktop, answer=None):
    """The test's own hands on the desktop. Where the desktop asks before remote control (Plasma 6), the
    question of the test's own session is answered by answer(), started before the session asks."""
    if desktop.hands == "mutter":
        hands = MutterInput(desktop.bus_address, (desktop.width, desktop.height) if desktop.hands_record_screen else None)
    elif not desktop.asks:
        hands = PortalInput(desktop.bus_address)
    else:
        answering = answer()
        try:
            hands = PortalInput(desktop.bus_address)
        finally:
            answering.wait(timeout=60)
    hands.inset = desktop.corner_inset
    return hands
