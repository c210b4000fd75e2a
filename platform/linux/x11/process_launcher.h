#pragma once
// Starts a program as a separate process, detached from this one: no shell, an absolute path, its own
// session, standard input from /dev/null. A waiting thread reaps it, so no zombie is left behind and
// the program never waits for it.
#include <string>
#include <vector>

namespace tavrel::linuxqt {

// Throws toolkit::Failure when the program cannot be started (a missing or non-executable file).
void startDetached(const std::string& program, const std::vector<std::string>& arguments);

} // namespace tavrel::linuxqt
