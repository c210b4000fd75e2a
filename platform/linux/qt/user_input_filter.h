#pragma once
// Takes the focus moves of the user through the toolkit before Qt makes them, so that a text box's
// Validate can refuse them: Tab and Shift+Tab go to Form::userTab, a press on a control that takes the
// focus asks Form::userFocus first and is swallowed when refused. A focus change that reaches Qt some
// other way is squared with the toolkit afterwards.
#include "platform/linux/qt/toolkit_driver.h"

#include <QObject>

class QWidget;

namespace tavrel::linuxqt {

class FormWidget;

class UserInputFilter : public QObject {
public:
    explicit UserInputFilter(ToolkitDriver& driver) : driver_(driver) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool tab(FormWidget& window, bool forward);
    bool pressOn(FormWidget& window, const QWidget& widget);
    void focusArrived(FormWidget& window, const QWidget& widget, Qt::FocusReason reason);

    ToolkitDriver& driver_;
};

} // namespace tavrel::linuxqt
