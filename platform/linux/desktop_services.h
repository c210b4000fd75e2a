#pragma once
// Chooses the desktop services once, at start-up, and says which in one line on stderr: the XDG desktop
// portals on a Wayland session whose session bus is there, else X11 (XTest and the key map).
#include "platform/linux/qt/qt_platform.h"

namespace tavrel::linuxqt {

void chooseDesktopServices(QtPlatform& platform);

} // namespace tavrel::linuxqt
