#include "platform/linux/qt/user_input_filter.h"

#include "platform/linux/qt/form_window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tavrel::linuxqt {

using namespace tavrel::toolkit;

bool UserInputFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) {
        return false;
    }
    auto& widget = static_cast<QWidget&>(*watched);
    // Only the program's own windows; a list's open pop-up is a window of Qt's and keeps its keys.
    auto* window = dynamic_cast<FormWidget*>(widget.window());
    if (window == nullptr) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const bool plain =
            (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
        if (plain && key.key() == Qt::Key_Tab) {
            return tab(*window, true);
        }
        if (plain && key.key() == Qt::Key_Backtab) {
            return tab(*window, false);
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Only a text box answers the right and middle buttons (its context menu); on every other
        // control they do nothing, and take no focus.
        const Control* control = window->controlAt(&widget);
        if (static_cast<const QMouseEvent&>(*event).button() != Qt::LeftButton && control != nullptr &&
            control->kind() != ControlKind::TextBox) {
            return true;
        }
        return pressOn(*window, widget);
    }
    case QEvent::Wheel:
        // Only the control with the keyboard focus takes the wheel: a list turned under a passing
        // pointer would pick an item (and the preset list rewrite the interval boxes) unasked.
        return !widget.hasFocus() && window->controlAt(&widget) != nullptr;
    case QEvent::FocusIn:
        focusArrived(*window, widget, static_cast<const QFocusEvent&>(*event).reason());
        return false;
    default:
        return false;
    }
}

bool UserInputFilter::tab(FormWidget& window, bool forward) {
    driver_.report([&window, forward] { window.form().userTab(forward); });
    return true;
}

bool UserInputFilter::pressOn(FormWidget& window, const QWidget& widget) {
    Control* control = window.controlAt(&widget);
    Form& form = window.form();
    if (control == nullptr || !control->takesFocus() || form.focused() == control) {
        return false;
    }
    bool moved = false;
    driver_.report([&] { moved = form.userFocus(*control); });
    return !moved; // refused: the press never reaches the control
}

void UserInputFilter::focusArrived(FormWidget& window, const QWidget& widget, Qt::FocusReason reason) {
    Control* control = window.controlAt(&widget);
    Form& form = window.form();
    if (control == nullptr || driver_.busy() || form.focused() == control) {
        return;
    }
    Control* held = form.focused();
    if (reason == Qt::MouseFocusReason && (QApplication::mouseButtons() & Qt::LeftButton) == 0 &&
        control->kind() != ControlKind::TextBox) {
        // Qt gives the focus on a press of any button; the right and middle ones take none here.
        if (held != nullptr && held->acceptsUser() && held->peer() != nullptr) {
            held->peer()->takeFocus();
        }
        return;
    }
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
