#pragma once
// A mouse button as the Linux input layer names it (BTN_LEFT, BTN_RIGHT, BTN_MIDDLE): the name the
// desktop portals and the Wayland compositors take, where X11 numbers the buttons 1 to 3.
#include "toolkit/mouse_button.h"

#include <linux/input-event-codes.h>

namespace tavrel::linuxqt {

constexpr unsigned linuxButtonCode(toolkit::MouseButton button) {
    switch (button) {
    case toolkit::MouseButton::Left:
        return BTN_LEFT;
    case toolkit::MouseButton::Right:
        return BTN_RIGHT;
    case toolkit::MouseButton::Middle:
        return BTN_MIDDLE;
    }
    return BTN_LEFT;
}

} // namespace tavrel::linuxqt
