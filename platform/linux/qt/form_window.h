#pragma once
// The peer of one window: a top-level Qt widget built from the form data, with the controls' widgets
// inside it. It reports the window's close and the user's minimise and restore, as the window system
// has the window (not as Qt last heard of it), and paints the form's picture at its top-left.
#include "platform/linux/qt/control_peers.h"
#include "platform/linux/qt/toolkit_driver.h"
#include "platform/linux/x11/window_system.h"
#include "toolkit/form.h"

#include <QImage>
#include <QWidget>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tavrel::linuxqt {

class FormWidget : public QWidget {
public:
    FormWidget(toolkit::Form& form, ToolkitDriver& driver, WindowSystem& windowSystem);

    toolkit::Form& form() const { return form_; }
    // The control whose widget is this one or holds it (a combo box's inner parts); null for none.
    toolkit::Control* controlAt(const QWidget* widget) const;
    void addControl(QWidget& widget, toolkit::Control& control) { controls_[&widget] = &control; }
    void setPicture(const toolkit::Image* picture);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The window manager changed the window's state: the toolkit, and Qt's own idea of the window, follow
    // the window system's word.
    void followWindowSystem();

    toolkit::Form& form_;
    ToolkitDriver& driver_;
    WindowSystem& windowSystem_;
    bool following_ = false;
    std::map<const QWidget*, toolkit::Control*> controls_;
    QImage picture_;
};

class FormWindowPeer : public toolkit::WindowPeer {
public:
    // The handle names the window for the program; it is not the X window id, which Qt changes when it
    // re-creates the native window (it does so to apply the stay-on-top state).
    FormWindowPeer(toolkit::Form& form, ToolkitDriver& driver, WindowSystem& windowSystem,
                   toolkit::WindowHandle handle);

    toolkit::WindowHandle handle() const override { return handle_; }
    std::unique_ptr<toolkit::ControlPeer> createControl(toolkit::Control& control) override;
    void controlsCreated() override;
    void showOuterSize(int widthTwips, int heightTwips) override;
    void showPosition(int leftTwips, int topTwips) override;
    void showWindowState(toolkit::WindowState state) override;
    void showPicture(const toolkit::Image* picture) override;
    void showVisible(bool visible) override;

    // Above every ordinary window from now on, through hiding, showing, minimising and restoring.
    void keepAbove();
    FormWidget& widget() const { return *widget_; }

private:
    void centreOnScreen();

    toolkit::Form& form_;
    ToolkitDriver& driver_;
    WindowSystem& windowSystem_;
    std::unique_ptr<FormWidget> widget_;
    toolkit::WindowHandle handle_;
    std::map<const toolkit::Control*, QWidget*> containers_;
    std::vector<std::pair<toolkit::Control*, QWidget*>> focusable_;
    bool positioned_ = false;
    bool shownOnce_ = false;
};

} // namespace tavrel::linuxqt
