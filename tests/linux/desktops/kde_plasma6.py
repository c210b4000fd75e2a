"""KDE Plasma 6.3 as Debian 13 ships it, headless, from the Debian 13 tree: kwin_wayland as installed (no
copy needed), kwin-common (its screencast protocol, without which the KDE backend refuses remote control),
plasma-workspace (the question's dialog) and xdg-desktop-portal-kde.

KWin lets only known programs use its restricted protocols, matched by their desktop entries through the
menu plasma-workspace ships: XDG_MENU_PREFIX=plasma- for KWin and the bus. The question is readable over
AT-SPI with Qt's accessibility always on."""
from . import debian13
from .portal_desktop import WaylandDesktop


class KdePlasma6(WaylandDesktop):
    """KDE Plasma 6.3: RemoteDesktop version 2 asks once and gives a restore token; GlobalShortcuts binds
    with BindShortcuts, after which the backend opens System Settings' shortcut page."""

    name = "debian13-plasma6"
    current_desktop = "KDE"
    portal_files = ("kde.portal",)
    backend = "org.freedesktop.impl.portal.desktop.kde"
    extra_activation_env = {"QT_QPA_PLATFORM": "wayland", "XDG_MENU_PREFIX": "plasma-",
                            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
    width, height = 1280, 800
    asks = "once"
    question = "plasma6"
    corner_inset = 12  # KWin 6.3 places a window a pixel off where it was asked to
    binds_f9 = True  # with BindShortcuts

    def __init__(self, workdir):
        self.system = debian13.tree()
        super().__init__(workdir)
        self.env["XDG_MENU_PREFIX"] = "plasma-"

    def compositor_command(self, report):
        return ["kwin_wayland", "--virtual", "--xwayland", "--socket", self.socket, "--width", str(self.width),
                "--height", str(self.height), "--no-lockscreen", " ".join(f"'{part}'" for part in report)]
