#include "click/hotkey.h"

#include <cstdint>

namespace tavrel::click {

toolkit::VbBool IsHotkeyDown(toolkit::Desktop& desktop) {
    const std::int16_t k = desktop.GetAsyncKeyState(toolkit::VK_F9);
    // Down now, whether or not it was also pressed since the previous query. 0x0001 alone (pressed and
    // released again between two polls) is not a press.
    constexpr auto downNow = static_cast<std::int16_t>(0x8000);
    constexpr auto downNowAndPressedSince = static_cast<std::int16_t>(0x8001);
    return k == downNow || k == downNowAndPressedSince;
}

void HotkeyPoll::tmrHotkey_Timer() {
    if (IsHotkeyDown(app_.desktop())) {
        cmdStart_.setValue(true);
        // Two toggles are always at least 100 ms apart, even with the key held down.
        app_.Sleep(100);
    }
}

} // namespace tavrel::click
