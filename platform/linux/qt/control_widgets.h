#pragma once
// The few Qt widgets that need a behaviour of their own to follow the toolkit's rules.
#include <QCheckBox>
#include <QRadioButton>

namespace tavrel::linuxqt {

// Option buttons and check boxes whose value only the toolkit sets: a click is reported, and the
// toolkit decides the new value (an option button clicked twice stays selected; the others of its
// frame are cleared by the toolkit, not by Qt).
class ToolkitRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};

class ToolkitCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};

} // namespace tavrel::linuxqt
