// The conformance driver on the Qt toolkit: the whole program on its Qt windows in this process, on a
// private Xvfb with openbox, driven with real input (XTest for the pointer, its buttons, the wheel and
// the keys; the window manager's own requests for minimise, restore and close). The program's clicks and
// commands are recorded, never made. Minutes pass by moving the toolkit's clock forward, so a countdown
// scenario takes seconds.
#include "tests/conformance/driver_factory.h"
#include "tests/conformance/recording_desktop.h"
#include "tests/linux/on_display.h"
#include "tests/linux/program_under_test.h"
#include "toolkit/controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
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
        : under_(linuxqt::testing::missingPrograms(),
                 [this](linuxqt::testing::PlatformOnMovableClock& platform) {
                     auto recorder =
                         std::make_unique<RecordingDesktop>(platform.x11Desktop(), platform.clock());
                     recorder_ = recorder.get();
                     return recorder;
                 }) {}

    bool started() const { return under_.started(); }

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
        mark_ = under_.platform().clock().now();
        passed_ = Ms(0);
    }
    Ms now() override { return since(under_.platform().clock().now()); }
    // Real actions take real time; it counts toward the time the scenario lets pass. Long stretches
    // (beyond ten seconds, when no click run is going) move the toolkit's clock forward in jumps shorter
    // than a minute (a jump over several periods delivers a timer once), and the last second and a half
    // passes in real time, so due times keep their grid.
    void advance(Ms time) override {
        passed_ += time;
        while (passed_ - now() > 10s) {
            const Ms jump = std::min<Ms>(passed_ - now() - 1500ms, 30s);
            under_.platform().movableClock().advance(jump);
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
        under_.moveTo(pointOn(control), mainWidget());
        pump(30ms);
        under_.click();
        under_.click();
        pump(300ms);
        closeDroppedList(control);
    }
    void rightClick(std::string_view control) override { clickAt(pointOn(control), 3); }
    void middleClick(std::string_view control) override { clickAt(pointOn(control), 2); }
    void wheel(std::string_view control, int notches) override {
        under_.moveTo(pointOn(control), mainWidget());
        pump(50ms);
        for (int i = 0; i < std::abs(notches); ++i) {
            input().click(notches > 0 ? 4
                                      : 5); // one button 4 (up) or 5 (down) event a notch, as a wheel sends
            pump(100ms);
        }
        pump(100ms);
    }
    void key(Key key, unsigned modifiers) override {
        const auto held = modifierKeys(modifiers);
        for (const char* m : held) {
            input().down(m);
        }
        input().tap(keyName(key));
        const std::vector<const char*> released(held.rbegin(), held.rend());
        for (const char* m : released) {
            input().up(m);
        }
        pump(200ms);
    }
    void tab() override {
        input().tap("Tab");
        pump(150ms);
    }
    void shiftTab() override {
        input().shifted("Tab");
        pump(150ms);
    }
    void typeOver(std::string_view box, std::string_view text) override {
        click(box);
        waitUntil([&] { return focusedControl() == box; }, 2s);
        input().control("a");
        input().type(text);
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
            input().tap("Escape");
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
        under_.moveTo(start, window);
        pump(50ms);
        input().press(1);
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            under_.moveTo(start + QPoint(dxPixels * i / steps, dyPixels * i / steps), window);
            pump(30ms);
        }
        advance(heldFor);
        input().release(1);
        pump(200ms);
    }
    void minimiseWindow() override {
        windowManager_.minimise(mainWidget().winId());
        waitUntil([&] { return windowState() == WindowState::Minimised; }, 2s);
        pump(100ms);
    }
    void restoreWindow() override {
        pointAt({}); // the taskbar's button is off the window
        windowManager_.activate(mainWidget().winId());
        waitUntil([&] { return windowState() == WindowState::Normal && mainWidget().isActiveWindow(); }, 2s);
        pump(100ms);
    }
    void closeWindow() override {
        windowManager_.close(mainWidget().winId());
        waitUntil([&] { return under_.app().ended(); }, 2s);
    }
    void endSession() override {}
    void holdF9(Ms held, unsigned modifiers) override {
        std::vector<std::string_view> keys;
        for (const char* m : modifierKeys(modifiers)) {
            keys.emplace_back(m);
        }
        keys.emplace_back("F9");
        input().holdFor(keys, static_cast<int>(held.count()));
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
    void pointAt(std::string_view control) override {
        if (control.empty()) {
            // The screen's far corner, in its device pixels: off the main window, the indicator and the
            // other window.
            const QScreen& screen = *mainWidget().screen();
            const QPoint corner = screen.geometry().bottomRight() * screen.devicePixelRatio();
            input().moveTo(corner.x() - 2, corner.y() - 2);
        } else {
            under_.moveTo(pointOn(control), mainWidget());
        }
        pump(100ms);
    }

    std::string text(std::string_view control) override {
        if (under_.app().ended()) {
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
        const linuxqt::FormWidget& window = mainWidget();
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
    bool indicatorVisible() override { return under_.indicatorWidget().isVisible(); }
    bool textFitsItsBox(std::string_view control) override {
        const auto& label = dynamic_cast<QLabel&>(widget(control));
        const QRect room = label.contentsRect();
        const int flags = static_cast<int>(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
        const QRect drawn = label.fontMetrics().boundingRect(room, flags, label.text());
        return room.contains(drawn);
    }
    bool ended() override { return under_.app().ended(); }
    std::vector<ButtonEvent> buttonEvents() override { return recorder_->buttonEventsSince(mark_); }
    std::vector<Command> commands() override { return recorder_->commandsSince(mark_); }

private:
    toolkit::Form& main() const { return under_.main(); }
    linuxqt::FormWidget& mainWidget() const { return under_.mainWidget(); }
    QWidget& widget(std::string_view name) const { return under_.widget(name); }
    linuxqt::testing::XInput& input() { return under_.input(); }
    // Where the user clicks a control: its middle, or for a frame a spot of its own left of its controls.
    QPoint pointOn(std::string_view control) const {
        QWidget& target = widget(control);
        if (main().find(control)->kind() != toolkit::ControlKind::Frame) {
            return target.mapToGlobal(target.rect().center());
        }
        return target.mapToGlobal(QPoint(4, target.height() / 2));
    }
    void clickAt(QPoint at, unsigned button, const QWidget& on) {
        under_.moveTo(at, on);
        pump(30ms);
        under_.click(button);
        pump(250ms);
    }
    void clickAt(QPoint at, unsigned button) { clickAt(at, button, mainWidget()); }
    // A click on a closed list drops it; the user closes it again without picking.
    void closeDroppedList(std::string_view control) {
        if (under_.app().ended() || main().find(control)->kind() != toolkit::ControlKind::ComboBox) {
            return;
        }
        auto& combo = dynamic_cast<QComboBox&>(widget(control));
        if (combo.view()->isVisible()) {
            input().tap("Escape");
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

    linuxqt::testing::XWindowManager windowManager_{*testDisplay()};
    RecordingDesktop* recorder_ = nullptr; // made by the program's start, below
    linuxqt::testing::ProgramUnderTest under_;
    std::unique_ptr<QWidget> other_;
    int taps_ = 0;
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
