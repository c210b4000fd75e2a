#include "platform/linux/qt/form_window.h"

#include "platform/linux/qt/appearance.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace tavrel::linuxqt {

using namespace tavrel::toolkit;

namespace {

QImage qtImage(const Image& image) {
    // The pixels stay where the program keeps them: 0xAARRGGBB words are Qt's ARGB32.
    return {reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
            static_cast<qsizetype>(image.width) * 4, QImage::Format_ARGB32};
}

Qt::WindowFlags flagsFor(const FormSpec& data) {
    if (data.border == BorderStyle::None) {
        // No border and no title; it never takes the focus from the window the user works in. Without a
        // taskbar button it is nobody's ordinary window: the window manager leaves it alone
        // (override-redirect), so a tiling window manager does not tile it, and KWin does not minimise it
        // with the main window, as it does a tool window of the same group.
        const Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
        return data.showInTaskbar ? flags : flags | Qt::BypassWindowManagerHint;
    }
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (data.minButton) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (data.maxButton) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

} // namespace

// --- FormWidget -------------------------------------------------------------------------------------

FormWidget::FormWidget(Form& form, ToolkitDriver& driver, WindowSystem& windowSystem)
    : QWidget(nullptr, flagsFor(form.data())), form_(form), driver_(driver), windowSystem_(windowSystem) {
    const FormSpec& look = form.data();
    setWindowTitle(QString::fromUtf8(look.caption.data(), static_cast<qsizetype>(look.caption.size())));
    if (look.icon != nullptr) {
        setWindowIcon(QIcon(QPixmap::fromImage(qtImage(*look.icon))));
    }
    if (look.border == BorderStyle::None) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
    }
    QPalette background = palette();
    background.setColor(QPalette::Window, qtColor(look.backColor));
    setPalette(background);
    setAutoFillBackground(true);
    setFont(qtFont(look.font));
}

Control* FormWidget::controlAt(const QWidget* widget) const {
    for (const QWidget* w = widget; w != nullptr && w != this; w = w->parentWidget()) {
        if (const auto found = controls_.find(w); found != controls_.end()) {
            return found->second;
        }
    }
    return nullptr;
}

void FormWidget::setPicture(const Image* picture) {
    picture_ = picture != nullptr ? qtImage(*picture) : QImage();
    update();
}

void FormWidget::closeEvent(QCloseEvent* event) {
    // The toolkit closes the window: the program's QueryUnload and Unload run, and it ends.
    event->ignore();
    driver_.report([this] { form_.userClose(); });
}

void FormWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        followWindowSystem();
    }
}

bool FormWidget::nativeEvent(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    // Qt reads the new state when it handles the change, and reports nothing when it finds the state it
    // knew: a minimise and a restore that both came while the program slept (the pause after F9) leave
    // Qt believing the window minimised. Every change of WM_STATE is asked about again, here, in the
    // order of the X events: a click on the restored window that queued up behind the change then
    // reaches a toolkit that knows the window is up. So does the user's input at a window the toolkit
    // holds minimised: the window manager has not done the program's minimise yet, or never will.
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    // Mapped, the window is on the server for certain: the pointer is followed over it from now on (Qt
    // may make a window anew, under a new id, to change its flags).
    if (windowSystem_.isMapping(message)) {
        windowSystem_.followPointer(internalWinId());
    }
    if (windowSystem_.isStateChange(message) ||
        (form_.windowState() == WindowState::Minimized && windowSystem_.isUserInput(message))) {
        followWindowSystem();
    }
    return false;
}

void FormWidget::followWindowSystem() {
    // While the program runs, the change is the program's own; a hidden window has no state to follow.
    if (following_ || driver_.busy() || !isVisible()) {
        return;
    }
    following_ = true;
    const bool iconic = windowSystem_.iconic(winId());
    if (!iconic && isMinimized()) {
        // Qt missed the restore. Squaring its idea asks nothing visible of a window that is up (a map
        // request for a mapped window), and keeps a later restore by the program from activating it.
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    following_ = false;
    const WindowState shown = iconic ? WindowState::Minimized : WindowState::Normal;
    if (shown != form_.windowState()) {
        driver_.report([this, shown] { form_.userSetWindowState(shown); });
    }
}

void FormWidget::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!picture_.isNull()) {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), picture_); // unscaled, at the top-left
    }
}

// --- FormWindowPeer ---------------------------------------------------------------------------------

FormWindowPeer::FormWindowPeer(Form& form, ToolkitDriver& driver, WindowSystem& windowSystem,
                               WindowHandle handle)
    : form_(form), driver_(driver), windowSystem_(windowSystem),
      widget_(std::make_unique<FormWidget>(form, driver, windowSystem)), handle_(handle) {}

std::unique_ptr<ControlPeer> FormWindowPeer::createControl(Control& control) {
    QWidget* container = widget_.get();
    if (control.container() != nullptr) {
        const auto found = containers_.find(control.container());
        if (found == containers_.end()) {
            return nullptr; // inside something that has nothing on screen (a menu entry)
        }
        container = found->second;
    }
    std::unique_ptr<WidgetPeer> peer = makeControlPeer(control, *container, form_.data(), driver_);
    if (peer != nullptr) {
        QWidget* widget = peer->widget();
        widget_->addControl(*widget, control);
        containers_[&control] = widget;
        widget->setFocusPolicy(control.takesFocus() ? Qt::StrongFocus : Qt::NoFocus);
        if (control.takesFocus()) {
            focusable_.emplace_back(&control, widget);
        }
    }
    return peer;
}

void FormWindowPeer::controlsCreated() {
    // The toolkit moves the focus on Tab itself; Qt's own order only follows it for completeness.
    auto order = focusable_;
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first->row().tabIndex < b.first->row().tabIndex;
    });
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1].second, order[i].second);
    }
    // A box or list and the label that names it are partners for assistive technology: the screen reader
    // reads the label with the control (Qt on Linux names a list by its current item, its label only so).
    for (const auto& [control, widget] : containers_) {
        const Control* label =
            control->row().labelledBy.empty() ? nullptr : form_.find(control->row().labelledBy);
        if (const auto found = containers_.find(label); found != containers_.end()) {
            if (auto* labelWidget = dynamic_cast<QLabel*>(found->second)) {
                labelWidget->setBuddy(widget);
            }
        }
    }
}

void FormWindowPeer::showOuterSize(int widthTwips, int heightTwips) {
    // The program sets the outer size; the window system draws its own frame around the client area.
    const FormSpec& data = form_.data();
    const int clientWidth = widthTwips - 2 * data.frameAllowance;
    const int clientHeight = heightTwips - data.captionAllowance - data.frameAllowance;
    widget_->setFixedSize(std::max(1, pixels(clientWidth)), std::max(1, pixels(clientHeight)));
}

void FormWindowPeer::showPosition(int leftTwips, int topTwips) {
    positioned_ = true;
    widget_->move(pixels(leftTwips), pixels(topTwips));
}

void FormWindowPeer::showWindowState(WindowState state) {
    if (state == WindowState::Minimized) {
        widget_->setWindowState(widget_->windowState() | Qt::WindowMinimized);
        return;
    }
    // Normal restores a window the window manager keeps iconified and does nothing visible to one that is
    // up: raising or activating it would take the keyboard focus from the program the user types in.
    // Qt's own idea may lag behind the window manager's (see followWindowSystem), so the X server says
    // which it is.
    const bool iconic = widget_->isVisible() && windowSystem_.iconic(widget_->winId());
    if (widget_->isMinimized()) {
        widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
    }
    if (iconic) {
        windowSystem_.activate(widget_->winId());
    }
}

void FormWindowPeer::showPicture(const Image* picture) {
    widget_->setPicture(picture);
}

void FormWindowPeer::showVisible(bool visible) {
    if (!visible) {
        widget_->hide();
        return;
    }
    if (!shownOnce_ && !positioned_ && form_.data().startPosition == StartPosition::CenterScreen) {
        centreOnScreen();
    }
    shownOnce_ = true;
    widget_->show();
}

void FormWindowPeer::centreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const int outerWidth = pixels(form_.Width());
    const int outerHeight = pixels(form_.Height());
    widget_->move(area.x() + (area.width() - outerWidth) / 2, area.y() + (area.height() - outerHeight) / 2);
}

void FormWindowPeer::keepAbove() {
    // Told to Qt without re-creating the native window (the handle the program holds stays valid); Qt
    // sets the window system's "above" state again each time it maps the window.
    widget_->overrideWindowFlags(widget_->windowFlags() | Qt::WindowStaysOnTopHint);
    if (QWindow* window = widget_->windowHandle()) {
        window->setFlags(widget_->windowFlags());
    }
}

} // namespace tavrel::linuxqt
