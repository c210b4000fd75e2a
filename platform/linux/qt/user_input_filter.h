#pragma once
// Hands the user's input on the program's windows to the toolkit before Qt acts on it. The pointer is
// taken where Qt receives it, at the window, before any widget and before Qt moves the focus for a
// press: each button press and release and each wheel turn goes to the form's PointerInput with the
// control under the pointer, and reaches the widget only when the toolkit lets it through. Tab and
// Shift+Tab go to Form::userTab. A focus change that reaches Qt some other way is squared with the
// toolkit afterwards.
#include "platform/linux/qt/toolkit_driver.h"

#include <QObject>

class QMouseEvent;
class QWheelEvent;
class QWidget;

namespace tavrel::linuxqt {

class FormWidget;

class UserInputFilter : public QObject {
public:
    explicit UserInputFilter(ToolkitDriver& driver) : driver_(driver) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pointer's events, as the window gets them; true when used up.
    bool pointer(FormWidget& window, QEvent& event);
    bool button(FormWidget& window, const QMouseEvent& event);
    bool wheel(FormWidget& window, const QWheelEvent& event);
    // The widget's events: keys and the focus.
    bool widgetEvent(QWidget& widget, QEvent& event);
    bool tab(FormWidget& window, bool forward);
    void focusArrived(FormWidget& window, const QWidget& widget, Qt::FocusReason reason);

    ToolkitDriver& driver_;
};

} // namespace tavrel::linuxqt
