#include "platform/win32/win_check_box.h"

#include "platform/win32/win_window.h"

namespace tavrel::win32 {

WinCheckBox::WinCheckBox(WinWindow& window, toolkit::CheckBox& check)
    : WinControl(window, check), check_(check) {
    create(L"BUTTON", BS_CHECKBOX);
}

void WinCheckBox::showValue(int value) {
    ProgramChange change(*this);
    ::SendMessageW(hwnd(), BM_SETCHECK, value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

void WinCheckBox::onCommand(WORD code) {
    if (code == BN_CLICKED && !programIsChanging()) {
        check_.userClick();
    }
}

HBRUSH WinCheckBox::onCtlColor(HDC dc) {
    ::SetBkColor(dc, window().backColor());
    return window().backBrush();
}

} // namespace tavrel::win32
