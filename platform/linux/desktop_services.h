#pragma once
// Chooses the desktop services once, at start-up, and says which in one line on stderr. On a Wayland
// session: the compositor's virtual pointer where it offers one (wlroots compositors) and no portal runs
// there; else the XDG desktop portals where the desktop has the remote-desktop portal, started by the bus
// when the session has one that is not running yet (the first program after a login starts it), and
// used as far as the desktop grants them (X11 until then); else X11. On an X11 session, X11 (XTest and
// the key map). Whichever it is, a start or stop asked over the session bus (tavrel --toggle) counts as
// an F9 press.
#include "platform/linux/qt/qt_platform.h"

namespace tavrel::linuxqt {

void chooseDesktopServices(QtPlatform& platform);

} // namespace tavrel::linuxqt
