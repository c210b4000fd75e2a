#include "platform/win32/win_command_button.h"

namespace tavrel::win32 {

WinCommandButton::WinCommandButton(WinWindow& window, toolkit::CommandButton& button)
    : WinControl(window, button), button_(button) {
    create(L"BUTTON", BS_PUSHBUTTON);
}

void WinCommandButton::onCommand(WORD code) {
    if (code == BN_CLICKED && !programIsChanging()) {
        button_.userClick();
    }
}

} // namespace tavrel::win32
