#include "platform/win32/win_option_button.h"

#include "platform/win32/win_window.h"

namespace tavrel::win32 {

WinOptionButton::WinOptionButton(WinWindow& window, toolkit::OptionButton& option)
    : WinControl(window, option), option_(option) {
    create(L"BUTTON", BS_RADIOBUTTON);
}

void WinOptionButton::showValue(int value) {
    ProgramChange change(*this);
    ::SendMessageW(hwnd(), BM_SETCHECK, value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

void WinOptionButton::onCommand(WORD code) {
    // A radio button also reports a click when it merely gets the focus; that focus came from the toolkit
    // (Tab, or the click being handled) and is marked as the program's own.
    if (code == BN_CLICKED && !programIsChanging()) {
        option_.userClick();
    }
}

HBRUSH WinOptionButton::onCtlColor(HDC dc) {
    ::SetBkColor(dc, window().backColor());
    return window().backBrush();
}

} // namespace tavrel::win32
