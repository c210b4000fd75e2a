#pragma once
// Helpers for tests that drive Tavrel on the simulated toolkit as a user would.
#include "platform/sim/sim_session.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace tavrel::testing {

using sim::SimSession;

inline long long toMs(toolkit::Instant at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at).count();
}

// The virtual times, in ms, of the mouse events with the given flag.
inline std::vector<long long> eventTimes(SimSession& s, std::uint32_t flag) {
    std::vector<long long> times;
    for (const auto& event : s.desktop().mouseEvents) {
        if (event.flags == flag) {
            times.push_back(toMs(event.at));
        }
    }
    return times;
}

inline std::vector<long long> leftPresses(SimSession& s) {
    return eventTimes(s, toolkit::MOUSEEVENTF_LEFTDOWN);
}

inline bool minimised(const SimSession& s) {
    return s.mainWindow().state() == toolkit::WindowState::Minimized;
}

// The eighteen click settings a run locks.
inline const std::vector<const char*>& clickSettings() {
    static const std::vector<const char*> names{
        "Combo3", "Text1",  "Text2",  "Text3",   "Option1", "Option2", "Text4",  "Text5",   "Combo1",
        "Combo2", "Label5", "Label4", "Label19", "Label20", "Label10", "Label7", "Label14", "Label11"};
    return names;
}

// The seven countdown settings an armed countdown locks.
inline const std::vector<const char*>& countdownSettings() {
    static const std::vector<const char*> names{"Combo4",  "Check1", "Label24", "Text6",
                                                "Label23", "Text7",  "Label22"};
    return names;
}

} // namespace tavrel::testing
