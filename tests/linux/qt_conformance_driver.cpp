// The conformance driver on the Qt toolkit: the whole program on its Qt windows in this process, on a
// private Xvfb with openbox, driven with real input (XTest for the pointer, its buttons, the wheel and
// the keys; the window manager's own requests for minimise, restore and close). The program's clicks and
// commands are recorded, never made. Minutes pass by moving the toolkit's clock forward, so a countdown
// scenario takes seconds.
#include "app/program.h"
#include "platform/linux/qt/appearance.h"
#include "platform/linux/qt/control_peers.h"
#include "platform/linux/qt/form_window.h"
#include "tests/conformance/driver_factory.h"
#include "tests/conformance/recording_desktop.h"
#include "tests/linux/on_display.h"
#include "tests/linux/program_fixture.h"
#include "tests/linux/x_input.h"
#include "tests/linux/x_window_manager.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel::conformance {
namespace {

using namespace std::chrono_literals;
using linuxqt::testing::pump;
using linuxqt::testing::testDisplay;
using linuxqt::testing::waitUntil;

// --- the driver ------------------------------------------------------------------------------------------

class QtDriver : public Driver {
public:
    QtDriver()
        : input_(*testDisplay()), windowManager_(*testDisplay()),
          platform_(std::make_unique<linuxqt::testing::PlatformOnMovableClock>(
              *testDisplay(), linuxqt::testing::missingPrograms())) {
        auto recorder = std::make_unique<RecordingDesktop>(platform_->x11Desktop(), platform_->clock());
        recorder_ = recorder.get();
        platform_->useDesktop(std::move(recorder));
        app_ = std::make_unique<toolkit::Application>(*platform_);
        platform_->attach(*app_);
        program_ = std::make_unique<app::Program>(*app_);
        platform_->start([this] { program_->start(); });
        started_ = waitUntil([this] { return mainWidget().isActiveWindow(); });
    }
    ~QtDriver() override {
        const bool ended = app_->ended();
        program_.reset();
        app_.reset();
        platform_.reset();
        other_.reset();
        if (ended) {
            // The program's end asked every event loop of the thread to leave, and Qt then leaves each
            // new one at once; a turn of the application's own loop clears that for the next scenario.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        pump(50ms);
        // Qt counts a press as the second of a double click across windows: the next scenario's first
        // click on the same spot must not be one.
        const auto doubleClickTime = std::chrono::milliseconds(QApplication::doubleClickInterval());
        const auto since = std::chrono::steady_clock::now() - lastPress_;
        if (since < doubleClickTime) {
            pump(std::chrono::ceil<Ms>(doubleClickTime - since));
        }
    }
    QtDriver(const QtDriver&) = delete;
    QtDriver& operator=(const QtDriver&) = delete;

    bool started() const { return started_; }

    Support supports(Capability capability) const override {
        switch (capability) {
        case Capability::SessionEnd:
            return {false, "the end of a session reaches a Windows program as messages; on Linux a session "
                           "manager ends the X session, and there is none on this private display"};
        default:
            return {};
        }
    }
    Ms timingTolerance() const override { return 150ms; }

    void mark() override {
        mark_ = platform_->clock().now();
        passed_ = Ms(0);
    }
    Ms now() override { return since(platform_->clock().now()); }
    // Real actions take real time; it counts toward the time the scenario lets pass. Long stretches
    // (beyond ten seconds, when no click run is going) move the toolkit's clock forward in jumps shorter
    // than a minute (a jump over several periods delivers a timer once), and the last second and a half
    // passes in real time, so due times keep their grid.
    void advance(Ms time) override {
        passed_ += time;
        while (passed_ - now() > 10s) {
            const Ms jump = std::min<Ms>(passed_ - now() - 1500ms, 30s);
            platform_->movableClock().advance(jump);
            pump(150ms); // the F9 poll wakes the loop at least every 100 ms; the due timers run then
        }
        if (passed_ > now()) {
            pump(passed_ - now());
        }
    }
    bool settle() override {
        pump(50ms);
        return true;
    }

    void click(std::string_view control) override {
        clickAt(pointOn(control), 1);
        closeDroppedList(control);
    }
    void doubleClick(std::string_view control) override {
        moveTo(pointOn(control));
        pump(30ms);
        input_.click();
        input_.click();
        lastPress_ = std::chrono::steady_clock::now();
        pump(300ms);
        closeDroppedList(control);
    }
    void rightClick(std::string_view control) override { clickAt(pointOn(control), 3); }
    void middleClick(std::string_view control) override { clickAt(pointOn(control), 2); }
    void wheel(std::string_view control, int notches) override {
        moveTo(pointOn(control));
        pump(50ms);
        for (int i = 0; i < std::abs(notches); ++i) {
            input_.click(notches > 0 ? 4
                                     : 5); // one button 4 (up) or 5 (down) event a notch, as a wheel sends
            pump(100ms);
        }
        pump(100ms);
    }
    void key(Key key, unsigned modifiers) override {
        const auto held = modifierKeys(modifiers);
        for (const char* m : held) {
            input_.down(m);
        }
        input_.tap(keyName(key));
        for (auto m = held.rbegin(); m != held.rend(); ++m) {
            input_.up(*m);
        }
        pump(200ms);
    }
    void tab() override {
        input_.tap("Tab");
        pump(150ms);
    }
    void shiftTab() override {
        input_.shifted("Tab");
        pump(150ms);
    }
    void typeOver(std::string_view box, std::string_view text) override {
        click(box);
        waitUntil([&] { return focusedControl() == box; }, 2s);
        input_.control("a");
        input_.type(text);
        waitUntil([&] { return this->text(box) == text; }, 2s);
    }
    void pick(std::string_view list, std::string_view item) override {
        auto& combo = dynamic_cast<QComboBox&>(widget(list));
        clickAt(pointOn(list), 1);
        if (!waitUntil([&] { return combo.view()->isVisible(); }, 1s)) {
            return; // the list did not open (a refused focus change): nothing to pick
        }
        const int index = combo.findText(QString::fromUtf8(item.data(), static_cast<int>(item.size())));
        QAbstractItemView& view = *combo.view();
        const QRect box = view.visualRect(view.model()->index(index, 0));
        clickAt(view.viewport()->mapToGlobal(box.center()), 1, view);
        waitUntil([&] { return !view.isVisible(); }, 1s);
    }
    void openContextMenu(std::string_view box, Ms openFor) override {
        // The menu may run a loop of its own; the hold and the Esc that closes it run from a timer,
        // which fires in whichever loop is turning.
        bool closed = false;
        QTimer::singleShot(300ms, [&] {
            waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 2s);
            advance(openFor);
            input_.tap("Escape");
            waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 2s);
            closed = true;
        });
        rightClick(box);
        waitUntil([&] { return closed; }, openFor + 30s);
    }
    void dragWindow(int dxPixels, int dyPixels, Ms heldFor) override {
        // The title bar lies between the top of the window's frame and the top of its client area.
        const QWidget& window = mainWidget();
        const QRect frame = window.frameGeometry();
        const QPoint start(frame.center().x(), (frame.top() + window.geometry().top()) / 2);
        moveTo(start);
        pump(50ms);
        input_.press(1);
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            moveTo(start + QPoint(dxPixels * i / steps, dyPixels * i / steps));
            pump(30ms);
        }
        advance(heldFor);
        input_.release(1);
        pump(200ms);
    }
    void minimiseWindow() override {
        windowManager_.minimise(mainWidget().winId());
        waitUntil([&] { return windowState() == WindowState::Minimised; }, 2s);
        pump(100ms);
    }
    void restoreWindow() override {
        windowManager_.activate(mainWidget().winId());
        waitUntil([&] { return windowState() == WindowState::Normal && mainWidget().isActiveWindow(); }, 2s);
        pump(100ms);
    }
    void closeWindow() override {
        windowManager_.close(mainWidget().winId());
        waitUntil([&] { return app_->ended(); }, 2s);
    }
    void endSession() override {}
    void holdF9(Ms held, unsigned modifiers) override {
        std::vector<std::string_view> keys;
        for (const char* m : modifierKeys(modifiers)) {
            keys.emplace_back(m);
        }
        keys.emplace_back("F9");
        input_.holdFor(keys, static_cast<int>(held.count()));
        // Taps repeated on a 100 ms beat would keep one phase against the 100 ms poll and might all fall
        // between two polls: the pause after each drifts.
        pump(held + 20ms + Ms(23 * (taps_++ % 4)));
    }
    void focusOtherWindow() override {
        // A window of the test's own, clicked into as a person would.
        if (!other_) {
            other_ = std::make_unique<QWidget>();
            other_->setWindowTitle(QStringLiteral("Another program"));
            other_->setGeometry(20, 20, 200, 120);
            other_->show();
            waitUntil([&] { return other_->isVisible(); }, 2s);
        }
        for (int attempt = 0; attempt < 3 && !other_->isActiveWindow(); ++attempt) {
            other_->raise();
            pump(100ms);
            clickAt(other_->mapToGlobal(other_->rect().center()), 1, *other_);
            waitUntil([&] { return other_->isActiveWindow(); }, 1s);
        }
    }

    std::string text(std::string_view control) override {
        if (app_->ended()) {
            return {};
        }
        const toolkit::Control& found = *main().find(control);
        switch (found.kind()) {
        case toolkit::ControlKind::ComboBox:
            return dynamic_cast<QComboBox&>(widget(control)).currentText().toStdString();
        case toolkit::ControlKind::TextBox:
            return dynamic_cast<QLineEdit&>(widget(control)).text().toStdString();
        case toolkit::ControlKind::Label:
            return dynamic_cast<QLabel&>(widget(control)).text().toStdString();
        default:
            return dynamic_cast<QAbstractButton&>(widget(control)).text().toStdString();
        }
    }
    bool checked(std::string_view control) override {
        return dynamic_cast<QAbstractButton&>(widget(control)).isChecked();
    }
    bool enabled(std::string_view control) override { return widget(control).isEnabled(); }
    bool visible(std::string_view control) override { return widget(control).isVisible(); }
    std::string focusedControl() override {
        auto& window = dynamic_cast<linuxqt::FormWidget&>(mainWidget());
        if (window.isActiveWindow()) {
            if (const toolkit::Control* held = window.controlAt(QApplication::focusWidget())) {
                return std::string(held->name());
            }
        }
        // The window is not active: the control that gets the focus when it is.
        const toolkit::Control* focused = main().focused();
        return focused == nullptr ? std::string() : std::string(focused->name());
    }
    bool holdsKeyboardFocus() override { return mainWidget().isActiveWindow(); }
    WindowState windowState() override {
        return mainWidget().isMinimized() ? WindowState::Minimised : WindowState::Normal;
    }
    int clientHeightTwips() override {
        constexpr int twipsPerPixel = 15;
        return mainWidget().height() * twipsPerPixel;
    }
    bool indicatorVisible() override {
        return dynamic_cast<linuxqt::FormWindowPeer&>(*program_->frmWorking().peer()).widget().isVisible();
    }
    bool textFitsItsBox(std::string_view control) override {
        const auto& label = dynamic_cast<QLabel&>(widget(control));
        const QRect room = label.contentsRect();
        const int flags = static_cast<int>(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
        const QRect drawn = label.fontMetrics().boundingRect(room, flags, label.text());
        return room.contains(drawn);
    }
    bool ended() override { return app_->ended(); }
    std::vector<ButtonEvent> buttonEvents() override { return recorder_->buttonEventsSince(mark_); }
    std::vector<Command> commands() override { return recorder_->commandsSince(mark_); }

private:
    toolkit::Form& main() const { return program_->frmMain(); }
    QWidget& mainWidget() const { return dynamic_cast<linuxqt::FormWindowPeer&>(*main().peer()).widget(); }
    QWidget& widget(std::string_view name) const {
        return *dynamic_cast<linuxqt::WidgetPeer&>(*main().find(name)->peer()).widget();
    }
    // Where the user clicks a control: its middle, or for a frame a spot of its own left of its controls.
    QPoint pointOn(std::string_view control) const {
        QWidget& target = widget(control);
        if (main().find(control)->kind() != toolkit::ControlKind::Frame) {
            return target.mapToGlobal(target.rect().center());
        }
        return target.mapToGlobal(QPoint(4, target.height() / 2));
    }
    // XTest places the pointer in the screen's device pixels, Qt in its scaled ones.
    void moveTo(QPoint at, const QWidget* on = nullptr) {
        const qreal ratio = (on != nullptr ? on : &mainWidget())->devicePixelRatioF();
        input_.moveTo(static_cast<int>(at.x() * ratio), static_cast<int>(at.y() * ratio));
    }
    void clickAt(QPoint at, unsigned button, const QWidget& on) {
        // A click right after the window changed its size must land on the window the X server has.
        const QWidget& window = *on.window();
        waitUntil([&] {
            return windowManager_.heightOnServer(window.winId()) ==
                   static_cast<int>(window.height() * window.devicePixelRatioF());
        });
        moveTo(at, &on);
        pump(30ms);
        input_.click(button);
        lastPress_ = std::chrono::steady_clock::now();
        pump(250ms);
    }
    void clickAt(QPoint at, unsigned button) { clickAt(at, button, mainWidget()); }
    // A click on a closed list drops it; the user closes it again without picking.
    void closeDroppedList(std::string_view control) {
        if (app_->ended() || main().find(control)->kind() != toolkit::ControlKind::ComboBox) {
            return;
        }
        auto& combo = dynamic_cast<QComboBox&>(widget(control));
        if (combo.view()->isVisible()) {
            input_.tap("Escape");
            waitUntil([&] { return !combo.view()->isVisible(); }, 1s);
        }
    }
    static std::vector<const char*> modifierKeys(unsigned modifiers) {
        std::vector<const char*> keys;
        if ((modifiers & Shift) != 0) {
            keys.push_back("Shift_L");
        }
        if ((modifiers & Control) != 0) {
            keys.push_back("Control_L");
        }
        if ((modifiers & Alt) != 0) {
            keys.push_back("Alt_L");
        }
        return keys;
    }
    static const char* keyName(Key key) {
        switch (key) {
        case Key::Enter:
            return "Return";
        case Key::Escape:
            return "Escape";
        case Key::Space:
            return "space";
        case Key::Up:
            return "Up";
        case Key::Down:
            return "Down";
        case Key::Left:
            return "Left";
        case Key::Right:
            return "Right";
        case Key::F4:
            return "F4";
        }
        return "";
    }
    Ms since(toolkit::Instant at) const { return std::chrono::duration_cast<Ms>(at - mark_); }

    linuxqt::testing::XInput input_;
    linuxqt::testing::XWindowManager windowManager_;
    std::unique_ptr<linuxqt::testing::PlatformOnMovableClock> platform_;
    RecordingDesktop* recorder_ = nullptr;
    std::unique_ptr<toolkit::Application> app_;
    std::unique_ptr<app::Program> program_;
    std::unique_ptr<QWidget> other_;
    bool started_ = false;
    int taps_ = 0;
    std::chrono::steady_clock::time_point lastPress_{};
    toolkit::Instant mark_{};
    Ms passed_{0};
};

} // namespace

std::unique_ptr<Driver> makeDriver() {
    if (testDisplay() == nullptr) {
        return nullptr;
    }
    auto driver = std::make_unique<QtDriver>();
    if (!driver->started()) {
        throw std::runtime_error("the main window never got the keyboard focus");
    }
    return driver;
}

std::string driverUnavailable() {
    return linuxqt::testing::noDisplayMessage;
}

} // namespace tavrel::conformance
