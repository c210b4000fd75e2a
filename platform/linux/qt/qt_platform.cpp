#include "platform/linux/qt/qt_platform.h"

#include "platform/linux/qt/form_window.h"

#include <QApplication>

namespace tavrel::linuxqt {

namespace {

// A window peer that the platform can find by its handle as long as it lives.
class RegisteredWindowPeer : public FormWindowPeer {
public:
    RegisteredWindowPeer(toolkit::Form& form, ToolkitDriver& driver, WindowSystem& windowSystem,
                         QtPlatform& platform, toolkit::WindowHandle handle)
        : FormWindowPeer(form, driver, windowSystem, handle), platform_(platform) {}
    ~RegisteredWindowPeer() override { platform_.forget(handle()); }
    RegisteredWindowPeer(const RegisteredWindowPeer&) = delete;
    RegisteredWindowPeer& operator=(const RegisteredWindowPeer&) = delete;

private:
    QtPlatform& platform_;
};

} // namespace

QtPlatform::QtPlatform(_XDisplay& display, SystemPrograms programs)
    : times_(*this), desktop_(display, *this, times_.times(), std::move(programs)), windowSystem_(display),
      filter_(driver_) {
    QApplication::instance()->installEventFilter(&filter_);
}

QtPlatform::~QtPlatform() {
    if (QCoreApplication* qt = QApplication::instance()) {
        qt->removeEventFilter(&filter_);
    }
}

std::unique_ptr<toolkit::WindowPeer> QtPlatform::createWindow(toolkit::Form& form) {
    auto peer = std::make_unique<RegisteredWindowPeer>(form, driver_, windowSystem_, *this, nextHandle_++);
    windows_[peer->handle()] = peer.get();
    return peer;
}

std::optional<RunningTick> QtPlatform::runningTick() const {
    const std::optional<toolkit::Instant> due =
        driver_.attached() ? driver_.app().scheduler().delivering() : std::nullopt;
    const std::optional<toolkit::Instant> woke = driver_.wokeAt();
    if (!due || !woke) {
        return std::nullopt; // not a tick: the start, a user's action
    }
    return RunningTick{.due = clock_.monotonicNs(*due), .woke = clock_.monotonicNs(*woke)};
}

void QtPlatform::keepAbove(toolkit::WindowHandle window) {
    if (FormWindowPeer* peer = this->window(window)) {
        peer->keepAbove();
    }
}

toolkit::WindowHandle QtPlatform::windowOf(unsigned long xWindow) const {
    for (const auto& [handle, peer] : windows_) {
        // A window Qt has not made native yet is on no screen.
        if (const WId native = peer->widget().internalWinId(); native != 0 && native == xWindow) {
            return handle;
        }
    }
    return 0;
}

toolkit::WindowHandle QtPlatform::windowWithPointer() {
    return windowOf(windowSystem_.windowWithPointer());
}

bool QtPlatform::isMainWindow(toolkit::WindowHandle window) const {
    // The first window with a title bar: the program's other window, the indicator, has none.
    for (const auto& [handle, peer] : windows_) { // in the order the windows loaded
        if (peer->widget().form().data().border != toolkit::BorderStyle::None) {
            return handle == window;
        }
    }
    return false;
}

QString QtPlatform::portalWindowName() const {
    for (const auto& [handle, peer] : windows_) { // in the order the windows loaded
        const FormWidget& widget = peer->widget();
        if (widget.form().data().border != toolkit::BorderStyle::None && widget.isVisible()) {
            return QStringLiteral("x11:%1").arg(widget.winId(), 0, 16);
        }
    }
    return {};
}

FormWindowPeer* QtPlatform::window(toolkit::WindowHandle handle) const {
    const auto found = windows_.find(handle);
    return found == windows_.end() ? nullptr : found->second;
}

} // namespace tavrel::linuxqt
