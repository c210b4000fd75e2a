#pragma once
// The name the desktop knows the program by: that of the desktop entry its packages install
// (org.tavrel.Tavrel.desktop). The windows name their entry with it, the desktop portals know the program
// by it, and a running program takes `tavrel --toggle` under it on the session bus.
#include <QString>

namespace tavrel::linuxqt {

inline const QString appId = QStringLiteral("org.tavrel.Tavrel");

} // namespace tavrel::linuxqt
