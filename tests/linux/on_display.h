#pragma once
// What every test on a real display shares: the display (null when there is none, and those tests skip
// themselves saying so) and a bounded wait that keeps Qt's event loop turning meanwhile.
#include <chrono>
#include <functional>

struct _XDisplay;

namespace tavrel::linuxqt::testing {

// The test run's X connection, opened by main; null without a display.
_XDisplay* testDisplay();

inline constexpr const char* noDisplayMessage =
    "no X display: the Linux platform tests need one (ctest runs them under tools/with-xvfb.sh)";

// Turns the event loop until done() holds or the time is up; true when it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));

// Turns the event loop for the given time.
void pump(std::chrono::milliseconds time);

} // namespace tavrel::linuxqt::testing
