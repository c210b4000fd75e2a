#pragma once
// Real input for the tests that run under wine: the pointer, its buttons, the wheel and the keys go
// through SendInput into the system's input queue and reach the program exactly as a person's would.
#include "platform/win32/windows_api.h"

#include <vector>

namespace tavrel::wintest {

inline void sendKey(WORD virtualKey, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof input);
}

// A key pressed, held for the time (none: released at once) and released, with the held keys (the
// modifiers) pressed before it in order and released after it in reverse.
inline void tapKey(WORD virtualKey, DWORD holdMs = 0, const std::vector<WORD>& held = {}) {
    for (WORD key : held) {
        sendKey(key, true);
    }
    sendKey(virtualKey, true);
    if (holdMs > 0) {
        ::Sleep(holdMs);
    }
    sendKey(virtualKey, false);
    for (auto key = held.rbegin(); key != held.rend(); ++key) {
        sendKey(*key, false);
    }
}

// The pointer moved to a point of the screen (in pixels), with the button or wheel flags given there;
// `data` is the wheel's turn.
inline void sendMouse(DWORD flags, POINT at, DWORD data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = ::MulDiv(at.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = ::MulDiv(at.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.mouseData = data;
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    ::SendInput(1, &input, sizeof input);
}

// A button pressed and released at a point, with the flags of its press and its release.
inline void clickAt(POINT at, DWORD down, DWORD up) {
    sendMouse(down, at);
    sendMouse(up, at);
}

inline POINT centreOf(HWND window) {
    RECT box{};
    ::GetWindowRect(window, &box);
    return POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}

} // namespace tavrel::wintest
