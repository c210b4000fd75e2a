#include "toolkit/desktop.h"

#include <array>

namespace tavrel::toolkit {
namespace {

struct FlagOfEvent {
    std::uint32_t flag;
    ButtonEvent event;
};

// In the order a call with several flags is carried out.
constexpr std::array<FlagOfEvent, 6> flagsOfEvents{{
    {MOUSEEVENTF_LEFTDOWN, {MouseButton::Left, true}},
    {MOUSEEVENTF_LEFTUP, {MouseButton::Left, false}},
    {MOUSEEVENTF_RIGHTDOWN, {MouseButton::Right, true}},
    {MOUSEEVENTF_RIGHTUP, {MouseButton::Right, false}},
    {MOUSEEVENTF_MIDDLEDOWN, {MouseButton::Middle, true}},
    {MOUSEEVENTF_MIDDLEUP, {MouseButton::Middle, false}},
}};

} // namespace

std::vector<ButtonEvent> buttonEvents(std::uint32_t flags) {
    std::vector<ButtonEvent> events;
    for (const FlagOfEvent& entry : flagsOfEvents) {
        if ((flags & entry.flag) != 0) {
            events.push_back(entry.event);
        }
    }
    return events;
}

std::uint32_t flagOf(ButtonEvent event) {
    for (const FlagOfEvent& entry : flagsOfEvents) {
        if (entry.event == event) {
            return entry.flag;
        }
    }
    return 0;
}

void ButtonDesktop::mouse_event(std::uint32_t flags, std::uint32_t /*dx*/, std::uint32_t /*dy*/,
                                std::uint32_t /*data*/, std::uintptr_t /*extraInfo*/) {
    for (const ButtonEvent& event : buttonEvents(flags)) {
        button(event);
    }
}

} // namespace tavrel::toolkit
