"""KDE Plasma 5.27 as Debian 12 ships it, headless: kwin_wayland on a virtual output, kglobalaccel inside
it, xdg-desktop-portal-kde."""
import os
import shutil

from .portal_desktop import WaylandDesktop


class KdeWayland(WaylandDesktop):
    """KDE Plasma 5.27: kwin_wayland on a virtual output, kglobalaccel inside it, xdg-desktop-portal-kde."""

    name = "kde"
    current_desktop = "KDE"
    portal_files = ("kde.portal",)
    backend = "org.freedesktop.impl.portal.desktop.kde"
    extra_activation_env = {"QT_QPA_PLATFORM": "wayland"}
    width, height = 1280, 800
    binds_f9 = True  # from CreateSession's shortcuts

    def compositor_command(self, report):
        # The installed binary carries a file capability that cannot be used here; a copy has none.
        kwin = os.path.join(self.workdir, "kwin_wayland")
        shutil.copy("/usr/bin/kwin_wayland", kwin)
        return [kwin, "--virtual", "--xwayland", "--socket", self.socket, "--width", str(self.width),
                "--height", str(self.height), "--no-lockscreen", "--no-kactivities", " ".join(
                    f"'{part}'" for part in report)]
