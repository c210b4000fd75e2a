#include "platform/win32/win_combo_box.h"

#include "platform/win32/win_dpi.h"
#include "platform/win32/win_text.h"
#include "platform/win32/win_window.h"

#include <commctrl.h>

namespace tavrel::win32 {

WinComboBox::WinComboBox(WinWindow& window, toolkit::ComboBox& combo)
    : WinControl(window, combo), combo_(combo) {
    create(WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL);
    for (std::string_view item : combo.row().items) {
        const std::wstring wide = widen(item);
        ::SendMessageW(hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    place(window.dpi());
}

void WinComboBox::place(UINT dpi) {
    WinControl::place(dpi);
    // The row gives the closed height; the window's height also holds the dropped list, every item in view.
    RECT box = rowRect(dpi);
    const auto itemHeight = static_cast<int>(::SendMessageW(hwnd(), CB_GETITEMHEIGHT, 0, 0));
    const int listHeight = itemHeight * static_cast<int>(combo_.row().items.size()) +
                           2 * ::MulDiv(2, static_cast<int>(dpi), baseDpi);
    ::SetWindowPos(hwnd(), nullptr, 0, 0, box.right - box.left, (box.bottom - box.top) + listHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool WinComboBox::popupOpen() const {
    return ::SendMessageW(hwnd(), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void WinComboBox::showListIndex(int index) {
    ProgramChange change(*this);
    ::SendMessageW(hwnd(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void WinComboBox::onCommand(WORD code) {
    if (programIsChanging()) {
        return;
    }
    switch (code) {
    case CBN_DROPDOWN:
        dropped_ = true;
        break;
    case CBN_CLOSEUP:
        dropped_ = false;
        break;
    case CBN_SELENDOK:
        // An item chosen in the dropped list: a pick, also of the item already shown. (Some systems send
        // this for a change of the closed list too, next to the change itself, which is reported below.)
        if (dropped_) {
            reportPick();
        }
        break;
    case CBN_SELCHANGE:
        // The closed list changed with the arrow keys or a typed letter: a pick at once.
        if (!dropped_ && currentIndex() != combo_.ListIndex()) {
            reportPick();
        }
        break;
    default:
        break;
    }
}

int WinComboBox::currentIndex() const {
    return static_cast<int>(::SendMessageW(hwnd(), CB_GETCURSEL, 0, 0));
}

void WinComboBox::reportPick() {
    const int picked = currentIndex();
    if (picked >= 0) {
        combo_.userPick(picked);
    }
    if (combo_.ListIndex() != picked) {
        showListIndex(combo_.ListIndex());
    }
}

} // namespace tavrel::win32
