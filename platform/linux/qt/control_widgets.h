#pragma once
// The few Qt widgets that need a behaviour of their own to follow the toolkit's rules.
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

#include <functional>

namespace tavrel::linuxqt {

// A label that reports a click: a press and a release of the left button on it.
class ClickableLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->button() == Qt::LeftButton;
        QLabel::mousePressEvent(event);
    }
    // The second press of a double click is not a new click: one user action is one Click, so a
    // double click on "more" toggles once and opens a link once.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        pressed_ = false;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool click =
            pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        pressed_ = false;
        QLabel::mouseReleaseEvent(event);
        if (click && onClick) {
            onClick();
        }
    }

private:
    bool pressed_ = false;
};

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
