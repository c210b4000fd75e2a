#pragma once
// Where a running program takes "start or stop the clicks" on the session bus, the way `tavrel --toggle`
// reaches it. Each program owns a name of its own under the application's name, so that programs side
// by side each take the request, as each of them sees an F9 press.
#include "platform/linux/names/app_id.h"

#include <QString>

namespace tavrel::linuxqt::toggle {

// A program's own name: the app id, ".instance" and its process id.
inline const QString instancePrefix = appId + QStringLiteral(".instance");
inline const QString objectPath = QStringLiteral("/org/tavrel/Tavrel");
inline const QString interface = QStringLiteral("org.tavrel.Tavrel");
inline const QString method = QStringLiteral("Toggle");

// Whether the user's session has a bus: an address in the environment, or the user's bus at its usual
// place. Without one, nothing is asked of the bus library, which could otherwise start a bus of its own.
bool sessionBusThere();

} // namespace tavrel::linuxqt::toggle
