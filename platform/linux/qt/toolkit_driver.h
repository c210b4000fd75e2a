#pragma once
// The one door from Qt into the toolkit. Every user action a widget reports and every timer round goes
// through report(): while the program itself is running (a handler changes a widget, and Qt answers
// with a signal or a focus event), the report is an echo of the program's own change and is dropped.
// After each entry the driver sleeps until the scheduler's next due time, or quits the event loop
// once the program has ended.
#include "toolkit/application.h"

#include <QTimer>

#include <functional>
#include <optional>

namespace tavrel::linuxqt {

class ToolkitDriver {
public:
    ToolkitDriver();
    ToolkitDriver(const ToolkitDriver&) = delete;
    ToolkitDriver& operator=(const ToolkitDriver&) = delete;

    void attach(toolkit::Application& app);
    bool attached() const { return app_ != nullptr; }
    toolkit::Application& app() const { return *app_; }

    // Runs the action inside the toolkit; false when it was dropped (the program is running, or has
    // ended).
    bool report(const std::function<void()>& action);
    // Whether the program is running a handler now.
    bool busy() const { return depth_ > 0; }

    // While timers run: when the thread woke for them (the timer's wake, or the end of the tick before
    // when a tick was slept out right after it).
    std::optional<toolkit::Instant> wokeAt() const { return wokeAt_; }

private:
    // Runs the timers that are due, then each one due within a moment, its last moment slept out here.
    void runTicksDueSoon(toolkit::Instant woke);
    void wakeAtNextDue();

    toolkit::Application* app_ = nullptr;
    QTimer wake_;
    int depth_ = 0;
    std::optional<toolkit::Instant> wokeAt_;
};

} // namespace tavrel::linuxqt
