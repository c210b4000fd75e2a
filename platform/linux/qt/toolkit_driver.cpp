#include "platform/linux/qt/toolkit_driver.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace tavrel::linuxqt {

ToolkitDriver::ToolkitDriver() {
    // The scheduler decides when a timer is due; Qt's timer only wakes the thread at that moment.
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake_, &QTimer::timeout, [this] {
        report([this] {
            finishWaiting();
            app_->runDueTimers();
        });
    });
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
    // Qt's timers count whole milliseconds and may fire up to one late: wake a millisecond early and
    // sleep out the rest precisely (finishWaiting), so ticks keep to their grid within a millisecond.
    const auto wait = *due - app_->clock().now();
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(wait).count() - 1;
    wake_.start(static_cast<int>(ms > 0 ? ms : 0));
}

void ToolkitDriver::finishWaiting() const {
    const auto due = app_->scheduler().nextDue();
    if (!due) {
        return;
    }
    const auto early = *due - app_->clock().now();
    if (early > toolkit::Duration::zero() && early <= std::chrono::milliseconds(3)) {
        std::this_thread::sleep_for(early);
    }
}

} // namespace tavrel::linuxqt
