#include "platform/linux/toolkit_driver.h"

#include <QCoreApplication>

#include <chrono>

namespace tavrel::linuxqt {

ToolkitDriver::ToolkitDriver() {
    // The scheduler decides when a timer is due; Qt's timer only wakes the thread at that moment.
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake_, &QTimer::timeout, [this] { report([this] { app_->runDueTimers(); }); });
}

void ToolkitDriver::attach(toolkit::Application& app) {
    app_ = &app;
}

bool ToolkitDriver::report(const std::function<void()>& action) {
    if (app_ == nullptr || depth_ > 0 || app_->ended()) {
        return false;
    }
    ++depth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    action();
    wakeAtNextDue();
    return true;
}

void ToolkitDriver::wakeAtNextDue() {
    if (app_->ended()) {
        wake_.stop();
        QCoreApplication::exit(0);
        return;
    }
    const auto due = app_->scheduler().nextDue();
    if (!due) {
        wake_.stop();
        return;
    }
    // Rounded up: waking early only finds nothing due and sleeps again.
    const auto wait = *due - app_->clock().now();
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    wake_.start(static_cast<int>(ms > 0 ? ms : 0));
}

} // namespace tavrel::linuxqt
