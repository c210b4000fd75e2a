#include "platform/win32/win_text_box.h"

#include "platform/win32/win_text.h"

namespace tavrel::win32 {

WinTextBox::WinTextBox(WinWindow& window, toolkit::TextBox& box) : WinControl(window, box), box_(box) {
    create(L"EDIT", ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
    ::SendMessageW(hwnd(), EM_SETLIMITTEXT, 0, 0); // 0: as long as the system allows
}

void WinTextBox::onCommand(WORD code) {
    if (code != EN_CHANGE || programIsChanging()) {
        return;
    }
    std::string text = windowText(hwnd());
    box_.userReplaceText(text);
    // An edit the toolkit did not take (the box did not accept the user) is undone on the screen.
    if (box_.Text() != text) {
        showCaption(box_.Text());
    }
}

} // namespace tavrel::win32
