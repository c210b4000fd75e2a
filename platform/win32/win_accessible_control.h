#pragma once
// What assistive technology reads for one control that takes input, given by the program itself: when a
// screen reader asks the control's window for its accessible object (WM_GETOBJECT), the program answers
// with an object of its own. That object names the control explicitly (a box or list by its label, a
// button by its caption as it shows), tells its description where the form data gives one, and reads a
// box's or list's value as the text it shows; everything else (role, state, place, a list's parts) it
// passes on to the system's standard object for the control. The names do not then depend on how a
// system's standard objects find a label (some name a list by its selected item).
#include "platform/win32/windows_api.h"

#include <memory>
#include <string>

namespace tavrel::win32 {

struct AccessibleTexts {
    std::wstring name;        // empty: the control's own caption, as it shows at the time
    std::wstring description; // empty: none
    bool valueIsText = false; // boxes and lists: the value is the text shown (a box's text, a list's item)
};

class ControlAccessible;

class AccessibleControl {
public:
    // Answers the control's WM_GETOBJECT from now on, until this goes or the window does.
    AccessibleControl(HWND control, AccessibleTexts texts);
    ~AccessibleControl();
    AccessibleControl(const AccessibleControl&) = delete;
    AccessibleControl& operator=(const AccessibleControl&) = delete;

private:
    struct Release {
        void operator()(ControlAccessible* object) const;
    };

    static LRESULT CALLBACK subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);
    // The object for a client that asked with these flags; 0 when it cannot be given (no COM on this
    // thread), and the system's standard object answers instead.
    LRESULT clientObject(WPARAM flags);
    void unhook();

    HWND control_;
    AccessibleTexts texts_;
    // Made at the first question (most runs have no screen reader); shared with the clients that hold it,
    // which may outlive this.
    std::unique_ptr<ControlAccessible, Release> object_;
    bool hooked_ = false;
};

} // namespace tavrel::win32
