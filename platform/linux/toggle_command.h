#pragma once
// `tavrel --toggle`: asks every Tavrel running in the user's session to start or stop its clicks, as one
// F9 press seen by its poll would. It opens no window and needs no X display: only the session bus.

namespace tavrel::linuxqt {

// The exit status: 0 when at least one program took the request; 1, said on stderr, when none runs
// in this session or there is no session bus. A QCoreApplication must exist.
int askRunningProgramsToToggle();

} // namespace tavrel::linuxqt
