#include "platform/linux/user_input_filter.h"

#include "platform/linux/form_window.h"

#include <QFocusEvent>
#include <QKeyEvent>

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
    case QEvent::MouseButtonDblClick:
        return pressOn(*window, widget);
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
    const bool byWindowSystem = reason == Qt::ActiveWindowFocusReason || reason == Qt::OtherFocusReason ||
                                reason == Qt::PopupFocusReason;
    if (byWindowSystem && held != nullptr && held->acceptsUser() && held->peer() != nullptr) {
        // Qt put the focus somewhere of its own (it moved it off a control the program disabled, or
        // restored the window): the control the toolkit holds gets it back.
        held->peer()->takeFocus();
        return;
    }
    // A move by the user that came another way (arrow keys among option buttons): the toolkit decides
    // now, and takes the focus back to the box when its Validate refuses.
    driver_.report([&] { form.userFocus(*control); });
}

} // namespace tavrel::linuxqt
