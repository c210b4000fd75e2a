#include "platform/linux/toggle_key_desktop.h"

#include <utility>

namespace tavrel::linuxqt {

ToggleKeyDesktop::ToggleKeyDesktop(std::unique_ptr<toolkit::Desktop> chosen, toolkit::Desktop& fallback,
                                   std::unique_ptr<ToggleRequests> requests)
    : chosen_(std::move(chosen)), desktop_(chosen_ ? *chosen_ : fallback), requests_(std::move(requests)) {}

std::int16_t ToggleKeyDesktop::GetAsyncKeyState(int virtualKey) {
    // Both are read at every poll: each keeps its own press for the poll that sees it.
    const bool asked = virtualKey == toolkit::VK_F9 && requests_ && requests_->poll();
    const std::int16_t key = desktop_.GetAsyncKeyState(virtualKey);
    return asked ? static_cast<std::int16_t>(0x8000) : key;
}

} // namespace tavrel::linuxqt
