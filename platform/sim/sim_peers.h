#pragma once
// In-memory peers: what the screen would show of each window and control. Tests read the screen
// through them, and perform the user's actions through them, as a person would.
#include "platform/sim/sim_desktop.h"
#include "toolkit/control.h"
#include "toolkit/peers.h"

#include <map>
#include <string>
#include <string_view>

namespace tavrel::sim {

class SimWindowPeer;

class SimControlPeer : public toolkit::ControlPeer {
public:
    SimControlPeer(SimWindowPeer& window, toolkit::Control& control) : window_(window), control_(control) {}

    void showCaption(std::string_view caption) override { caption_ = caption; }
    void showEnabled(bool enabled) override { enabled_ = enabled; }
    void showVisible(bool visible) override { visible_ = visible; }
    void showListIndex(int index) override { listIndex_ = index; }
    void showValue(int value) override { value_ = value; }
    void takeFocus() override;

    // What the native control itself does with a press and release of the left button that the toolkit
    // let through to it: a command button, option button or check box is clicked; a box or a list has
    // nothing more to do.
    void nativeClick();

    toolkit::Control& control() const { return control_; }
    const std::string& caption() const { return caption_; }
    bool enabled() const { return enabled_; }
    bool visible() const { return visible_; }
    int listIndex() const { return listIndex_; }
    int value() const { return value_; }

private:
    SimWindowPeer& window_;
    toolkit::Control& control_;
    std::string caption_;
    bool enabled_ = true;
    bool visible_ = true;
    int listIndex_ = -1;
    int value_ = 0;
};

class SimWindowPeer : public toolkit::WindowPeer {
public:
    SimWindowPeer(toolkit::Form& form, toolkit::WindowHandle handle, SimDesktop& desktop)
        : form_(form), handle_(handle), desktop_(desktop) {}

    toolkit::WindowHandle handle() const override { return handle_; }
    std::unique_ptr<toolkit::ControlPeer> createControl(toolkit::Control& control) override;
    void controlsCreated() override {}
    void showOuterSize(int widthTwips, int heightTwips) override;
    void showPosition(int leftTwips, int topTwips) override;
    void showWindowState(toolkit::WindowState state) override;
    void showPicture(const toolkit::Image* picture) override { picture_ = picture; }
    void showVisible(bool visible) override;

    toolkit::Form& form() const { return form_; }
    SimControlPeer& control(std::string_view name) const;
    int widthTwips() const { return width_; }
    int heightTwips() const { return height_; }
    int leftTwips() const { return left_; }
    int topTwips() const { return top_; }
    toolkit::WindowState state() const { return state_; }
    const toolkit::Image* picture() const { return picture_; }
    bool visible() const { return visible_; }
    const std::string& focusedName() const { return focused_; }
    void setFocusedName(std::string_view name) { focused_ = name; }
    // The user's own change of the window state (the minimise button, the taskbar button).
    void userSetState(toolkit::WindowState state);
    // The window takes the keyboard focus of the desktop (a click into it, a restore from the taskbar).
    void activate();
    bool holdsKeyboardFocus() const { return desktop_.focusedWindow == handle_; }
    // The user points at the window (a control of it).
    void point() { desktop_.pointerWindow = handle_; }
    bool underPointer() const { return desktop_.pointerWindow == handle_; }

private:
    void leaveThePointer();

    toolkit::Form& form_;
    toolkit::WindowHandle handle_;
    SimDesktop& desktop_;
    std::map<std::string, SimControlPeer*, std::less<>> controls_;
    int width_ = 0;
    int height_ = 0;
    int left_ = 0;
    int top_ = 0;
    toolkit::WindowState state_ = toolkit::WindowState::Normal;
    const toolkit::Image* picture_ = nullptr;
    bool visible_ = false;
    std::string focused_;
};

} // namespace tavrel::sim
