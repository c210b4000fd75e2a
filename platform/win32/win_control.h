#pragma once
// The common part of every control peer on Windows: one native child window made from the control's
// form-data row, placed in twips scaled by the window's DPI, and the native side of Caption, Enabled,
// Visible and the focus. Each kind adds its own style, notifications and colours.
//
// A peer never reports a change the program made itself: whatever the program sets on the native
// control runs under a guard, and notifications that arrive meanwhile are not reported.
#include "platform/win32/win_accessible_control.h"
#include "platform/win32/win_handles.h"
#include "toolkit/control.h"

#include "platform/win32/windows_api.h"

#include <memory>
#include <string_view>

namespace tavrel::win32 {

class WinWindow;

class WinControl : public toolkit::ControlPeer {
public:
    WinControl(WinWindow& window, toolkit::Control& control) : window_(window), control_(control) {}
    ~WinControl() override;
    WinControl(const WinControl&) = delete;
    WinControl& operator=(const WinControl&) = delete;

    void showCaption(std::string_view caption) override;
    void showEnabled(bool enabled) override;
    void showVisible(bool visible) override;
    void showListIndex(int /*index*/) override {}
    void showValue(int /*value*/) override {}
    void takeFocus() override;

    HWND hwnd() const { return hwnd_.get(); }
    toolkit::Control& control() const { return control_; }
    WinWindow& window() const { return window_; }

    // A notification of the native control (WM_COMMAND's code), reported only when the user caused it.
    virtual void onCommand(WORD /*code*/) {}
    // The colours of a static-like control; null leaves them to the system.
    virtual HBRUSH onCtlColor(HDC /*dc*/) { return nullptr; }
    // Places the control and sets its font for the DPI (at creation and when the DPI changes).
    virtual void place(UINT dpi);
    // Whether a drop-down of the control's own is open (it then has the pointer and the wheel).
    virtual bool popupOpen() const { return false; }
    // The window that holds the controls inside this one: frames only.
    virtual HWND containerHandle() const { return nullptr; }

protected:
    // Makes the native control inside its container, at its place, with its font and its ID.
    void create(const wchar_t* className, DWORD style, DWORD exStyle = 0);
    HWND parentHandle() const;
    // The row's box in pixels at the DPI, relative to the container.
    RECT rowRect(UINT dpi) const;
    HFONT rowFont() const;
    bool programIsChanging() const { return programChanges_ > 0; }

    // Marks the native changes the program makes, for the lifetime of the guard.
    class ProgramChange {
    public:
        explicit ProgramChange(WinControl& control) : control_(control) { ++control_.programChanges_; }
        ~ProgramChange() { --control_.programChanges_; }
        ProgramChange(const ProgramChange&) = delete;
        ProgramChange& operator=(const ProgramChange&) = delete;

    private:
        WinControl& control_;
    };

    // Registers another native window of this control (a frame's group box) with the window.
    void adopt(HWND extra);

private:
    void makeNameLabel();
    // The control's own answer to assistive technology: its name, description and value.
    void makeAccessible();

    WinWindow& window_;
    toolkit::Control& control_;
    UniqueWindow hwnd_;
    UniqueWindow nameLabel_; // boxes and lists: the hidden static that names them to assistive technology
    std::unique_ptr<AccessibleControl> accessible_; // controls that take input
    int programChanges_ = 0;
};

} // namespace tavrel::win32
