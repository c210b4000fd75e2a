#include "platform/linux/qt/user_input_filter.h"

#include "platform/linux/qt/form_window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include <optional>

namespace tavrel::linuxqt {

using namespace tavrel::toolkit;

namespace {

// The program's window that Qt shows in this native window, or null (a list's drop-down, a menu, a
// window that is not the program's).
FormWidget* formIn(const QWindow& window) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == &window) {
            return dynamic_cast<FormWidget*>(top);
        }
    }
    return nullptr;
}

std::optional<MouseButton> pointerButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

Control* controlUnder(const FormWidget& window, QPointF position) {
    return window.controlAt(window.childAt(position.toPoint()));
}

} // namespace

bool UserInputFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Taken at the window; what then reaches a widget has been let through already.
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            FormWidget* form = formIn(*window);
            return form != nullptr && pointer(*form, *event);
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::FocusIn:
        return watched->isWidgetType() && widgetEvent(static_cast<QWidget&>(*watched), *event);
    default:
        return false;
    }
}

bool UserInputFilter::pointer(FormWidget& window, QEvent& event) {
    // An open drop-down or menu has the pointer; the press that closes it is Qt's business, and one it
    // passes on to the window comes back here.
    if (QApplication::activePopupWidget() != nullptr) {
        return false;
    }
    if (event.type() == QEvent::Wheel) {
        return wheel(window, static_cast<const QWheelEvent&>(event));
    }
    return button(window, static_cast<const QMouseEvent&>(event));
}

bool UserInputFilter::button(FormWidget& window, const QMouseEvent& event) {
    const std::optional<MouseButton> button = pointerButton(event.button());
    if (!button) {
        return false;
    }
    // Qt follows the press that makes a double click with a double-click event and hands the widgets only
    // the latter: that press is reported once, as the double click.
    if (event.type() == QEvent::MouseButtonPress &&
        event.flags().testFlag(Qt::MouseEventCreatedDoubleClick)) {
        return false;
    }
    Control* under = controlUnder(window, event.position());
    PointerInput& pointer = window.form().pointer();
    bool reachesWidget = false;
    if (event.type() == QEvent::MouseButtonRelease) {
        driver_.report([&] { reachesWidget = pointer.release(under, *button); });
    } else {
        const bool secondOfDouble = event.type() == QEvent::MouseButtonDblClick;
        driver_.report([&] { reachesWidget = pointer.press(under, *button, secondOfDouble); });
    }
    return !reachesWidget;
}

bool UserInputFilter::wheel(FormWidget& window, const QWheelEvent& event) {
    Control* under = controlUnder(window, event.position());
    const int delta = event.angleDelta().y();
    driver_.report([&] { window.form().pointer().wheel(under, delta); });
    return true;
}

bool UserInputFilter::widgetEvent(QWidget& widget, QEvent& event) {
    // Only the program's own windows; a list's open pop-up is a window of Qt's and keeps its keys.
    auto* window = dynamic_cast<FormWidget*>(widget.window());
    if (window == nullptr) {
        return false;
    }
    if (event.type() == QEvent::FocusIn) {
        focusArrived(*window, widget, static_cast<const QFocusEvent&>(event).reason());
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(event);
    const bool plain = (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    if (plain && key.key() == Qt::Key_Tab) {
        return tab(*window, true);
    }
    if (plain && key.key() == Qt::Key_Backtab) {
        return tab(*window, false);
    }
    return false;
}

bool UserInputFilter::tab(FormWidget& window, bool forward) {
    driver_.report([&window, forward] { window.form().userTab(forward); });
    return true;
}

void UserInputFilter::focusArrived(FormWidget& window, const QWidget& widget, Qt::FocusReason reason) {
    Control* control = window.controlAt(&widget);
    Form& form = window.form();
    if (control == nullptr || driver_.busy() || form.focused() == control) {
        return;
    }
    Control* held = form.focused();
    const bool byWindowSystem = reason == Qt::ActiveWindowFocusReason || reason == Qt::OtherFocusReason ||
                                reason == Qt::PopupFocusReason;
    if (byWindowSystem && held != nullptr && held->peer() != nullptr) {
        // Qt put the focus somewhere of its own (it moved it off a control the program disabled, or
        // restored the window): the control the toolkit holds gets it back, or, while that one is
        // disabled, keeps it in the toolkit's eyes and gets it back with its enabling. No control
        // meanwhile takes the keys the user types, as on Windows.
        if (held->acceptsUser()) {
            held->peer()->takeFocus();
        } else if (QWidget* focus = QApplication::focusWidget(); focus == &widget) {
            focus->clearFocus();
        }
        return;
    }
    // A move by the user that came another way (arrow keys among option buttons): the toolkit decides
    // now, and takes the focus back to the box when its Validate refuses.
    driver_.report([&] { form.userFocus(*control); });
}

} // namespace tavrel::linuxqt
