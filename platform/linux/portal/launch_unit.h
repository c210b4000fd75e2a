#pragma once
// The app id the desktop launched the program under, as the desktop portals read it: a desktop's menu
// starts a program in a systemd unit named after its desktop entry (GNOME:
// app-gnome-org.tavrel.Tavrel-1234.scope; Plasma: app-org.tavrel.Tavrel@a1b2.service), and the portals take
// a host program's app id from that name. Read from the process's cgroup file, by the portals' own rules.
#include <string>
#include <string_view>

namespace tavrel::linuxqt {

// The app id in a user unit's name, or empty when the name gives none.
std::string appIdOfUnit(std::string_view unit);

// The app id of the user unit a cgroup file (the text of /proc/PID/cgroup) puts the process in, or empty.
std::string launchAppId(std::string_view cgroupFile);

// The app id the desktop launched this process under, or empty.
std::string ownLaunchAppId();

} // namespace tavrel::linuxqt
