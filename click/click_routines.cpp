#include "click/click_routines.h"

namespace tavrel::click {

void Module1::clickWith(std::uint32_t pressFlag, std::uint32_t releaseFlag) {
    toolkit::Desktop& desktop = app_.desktop();
    desktop.mouse_event(pressFlag, 0, 0, 0, 0);
    desktop.mouse_event(releaseFlag, 0, 0, 0, 0);
    if (action_.Text() == "Double click") {
        app_.Sleep(100);
        desktop.mouse_event(pressFlag, 0, 0, 0, 0);
        desktop.mouse_event(releaseFlag, 0, 0, 0, 0);
    }
}

void Module1::ClickLeft() {
    clickWith(toolkit::MOUSEEVENTF_LEFTDOWN, toolkit::MOUSEEVENTF_LEFTUP);
}

void Module1::ClickRight() {
    clickWith(toolkit::MOUSEEVENTF_RIGHTDOWN, toolkit::MOUSEEVENTF_RIGHTUP);
}

void Module1::ClickMiddle() {
    clickWith(toolkit::MOUSEEVENTF_MIDDLEDOWN, toolkit::MOUSEEVENTF_MIDDLEUP);
}

} // namespace tavrel::click
