#pragma once
// Where a running program takes "start or stop the clicks" on the session bus, the way `tavrel --toggle`
// reaches it. Each program owns a name of its own under the application's name, so that programs side
// by side each take the request, as each of them sees an F9 press.
#include <QString>

namespace tavrel::linuxqt::toggle {

inline const QString applicationName = QStringLiteral("org.tavrel.Tavrel");
// A program's own name: the application's name, ".instance" and its process id.
inline const QString instancePrefix = applicationName + QStringLiteral(".instance");
inline const QString objectPath = QStringLiteral("/org/tavrel/Tavrel");
inline const QString interface = QStringLiteral("org.tavrel.Tavrel");
inline const QString method = QStringLiteral("Toggle");

// Whether the user's session has a bus: an address in the environment, or the user's bus at its usual
// place. Without one, nothing is asked of the bus library, which could otherwise start a bus of its own.
bool sessionBusThere();

} // namespace tavrel::linuxqt::toggle
