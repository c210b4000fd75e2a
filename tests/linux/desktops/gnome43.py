"""GNOME 43 as Debian 12 ships it, headless: mutter on a virtual monitor, xdg-desktop-portal-gnome with the
GTK backend beside it."""
from .portal_desktop import WaylandDesktop


class GnomeWayland(WaylandDesktop):
    """GNOME 43: mutter headless on a virtual monitor, XWayland on demand, xdg-desktop-portal-gnome with
    the GTK backend beside it. It asks before every remote-desktop session (answer_dialog)."""

    name = "gnome"
    current_desktop = "GNOME"
    portal_files = ("gnome.portal", "gtk.portal")
    backend = "org.freedesktop.impl.portal.desktop.gnome"
    width, height = 1280, 1024
    hands = "mutter"
    asks = "every start"
    question = "gnome43"

    def stop_remote_sessions(self, keep):
        """Ends every remote-desktop session of Mutter's but the one given, as the desktop's own "stop"
        does: Mutter closes it, and the portal tells its program."""
        stopped = []
        for number in range(1, 21):  # Mutter numbers its sessions u1, u2, ...
            path = f"/org/gnome/Mutter/RemoteDesktop/Session/u{number}"
            if path != keep and self.bus_call("--dest", "org.gnome.Mutter.RemoteDesktop", "--object-path", path,
                                              "--method", "org.gnome.Mutter.RemoteDesktop.Session.Stop") is not None:
                stopped.append(path)
        return stopped

    def compositor_command(self, report):
        return ["mutter", "--headless", "--wayland", "--virtual-monitor", f"{self.width}x{self.height}",
                "--wayland-display", self.socket, "--", *report]
