"""KDE Plasma 5.27 as Debian 12 ships it, headless: kwin_wayland on a virtual output, kglobalaccel inside
it, xdg-desktop-portal-kde, and plasma-workspace for the dialog of its question."""
import os
import shutil

from .portal_desktop import WaylandDesktop


class KdeWayland(WaylandDesktop):
    """KDE Plasma 5.27: kwin_wayland on a virtual output, kglobalaccel inside it, xdg-desktop-portal-kde."""

    name = "kde"
    current_desktop = "KDE"
    portal_files = ("kde.portal",)
    backend = "org.freedesktop.impl.portal.desktop.kde"
    # The question's dialog is readable over AT-SPI with Qt's accessibility on.
    extra_activation_env = {"QT_QPA_PLATFORM": "wayland", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                            "QT_ACCESSIBILITY": "1"}
    width, height = 1280, 800
    binds_f9 = True  # from CreateSession's shortcuts
    # A program the portal knows by an app id (launched from the menu, in a unit named after its desktop
    # entry) is asked at every start (RemoteDesktop version 1 keeps no answer); one it knows by none, never.
    asks_named = "every start"
    question = "plasma5"

    def compositor_command(self, report):
        # The installed binary carries a file capability that cannot be used here; a copy has none.
        kwin = os.path.join(self.workdir, "kwin_wayland")
        shutil.copy("/usr/bin/kwin_wayland", kwin)
        return [kwin, "--virtual", "--xwayland", "--socket", self.socket, "--width", str(self.width),
                "--height", str(self.height), "--no-lockscreen", "--no-kactivities", " ".join(
                    f"'{part}'" for part in report)]
