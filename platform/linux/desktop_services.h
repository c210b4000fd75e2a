#pragma once
// Chooses the desktop services once, at start-up, and says which in one line on stderr: on a Wayland
// session the XDG desktop portals where the desktop has the remote-desktop portal, else the compositor's
// virtual pointer where it offers one (wlroots compositors), else the portals as far as the desktop
// grants them (X11 until then); X11 (XTest and the key map) on an X11 session. Whichever it is, a start
// or stop asked over the session bus (tavrel --toggle) counts as an F9 press.
#include "platform/linux/qt/qt_platform.h"

namespace tavrel::linuxqt {

void chooseDesktopServices(QtPlatform& platform);

} // namespace tavrel::linuxqt
