"""Real desktops, headless, for the tests and the benchmark, each started in a folder of its own on a
private session bus and ended by process id (common.py): the Wayland compositors with their desktop
portals (KDE Plasma and GNOME), the wlroots compositors without portals (Sway, labwc), and X servers with
a real window manager. Debian 12's come from the host; Debian 13's from a Debian 13 tree beside it
(debian13.py). One file per desktop's start-up; the tables below name them for the tests."""
from .common import MARK, Desktop, end_marked, marked_processes, test_user, window_id  # noqa: F401
from .gnome43 import GnomeWayland
from .gnome48 import Gnome48
from .kde_plasma5 import KdeWayland
from .kde_plasma6 import KdePlasma6
from .labwc import Labwc
from .sway import Sway, Sway110
from .weston import Weston
from .x11_wms import I3, KwinX11, MutterX11, Openbox  # noqa: F401

# Compositors with their desktop portals.
WAYLAND = {"kde": KdeWayland, "gnome": GnomeWayland, "debian13-gnome48": Gnome48, "debian13-plasma6": KdePlasma6}
# wlroots compositors without desktop portals; Sway's programs run as the tests' unprivileged user.
WLROOTS = {"sway": Sway, "debian13-sway": Sway110, "debian13-labwc": Labwc}
# A compositor that offers neither portal backends nor a virtual pointer.
PLAIN_WAYLAND = {"weston": Weston}
X11 = {"openbox": Openbox, "kwin-x11": KwinX11, "mutter-x11": MutterX11, "i3": I3}
