// The Linux platform tests: one QApplication on the display for the whole run, when there is a display.
#include "platform/linux/x11/x_display.h"
#include "tests/linux/on_display.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace tavrel::linuxqt::testing {
namespace {

_XDisplay* theDisplay = nullptr; // set once by main, before any test runs

} // namespace

_XDisplay* testDisplay() {
    return theDisplay;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        pump(std::chrono::milliseconds(10));
    }
    return true;
}

void pump(std::chrono::milliseconds time) {
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_for(time); // no display, no event loop: nothing to turn
        return;
    }
    QEventLoop loop;
    // Precise: a coarse timer of several seconds may end up to 5 % early, before the timers a scenario
    // waits for.
    QTimer::singleShot(time, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace tavrel::linuxqt::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    tavrel::linuxqt::XDisplayPtr display = tavrel::linuxqt::openDisplay();
    std::unique_ptr<QApplication> qt;
    if (display) {
        tavrel::linuxqt::testing::theDisplay = display.get();
        qt = std::make_unique<QApplication>(argc, argv);
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setQuitOnLastWindowClosed(false);
    } else {
        std::fprintf(stderr, "%s\n", tavrel::linuxqt::testing::noDisplayMessage);
    }
    return RUN_ALL_TESTS();
}
