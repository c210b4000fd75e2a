#pragma once
// The simulated desktop: it records every OS call the program makes with its virtual time, and plays a
// scripted F9 key. Sleep advances the virtual clock and runs nothing meanwhile.
#include "platform/sim/sim_clock.h"
#include "toolkit/desktop.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel::sim {

struct MouseEventCall {
    toolkit::Instant at;
    std::uint32_t flags;
    std::uint32_t dx, dy, data;
    std::uintptr_t extraInfo;
};

struct KeyQueryCall {
    toolkit::Instant at;
    int virtualKey;
    std::int16_t result;
};

struct TopMostCall {
    toolkit::Instant at;
    toolkit::WindowHandle window;
    toolkit::WindowHandle insertAfter;
    int x, y, cx, cy;
    std::uint32_t flags;
};

struct UrlOpenCall {
    toolkit::Instant at;
    toolkit::WindowHandle owner;
    std::string operation;
    std::string file;
    int showCommand;
};

struct ShellCall {
    toolkit::Instant at;
    toolkit::SystemAction action;
    std::string commandLine;
    int windowStyle;
    bool started; // false when the scripted system could not start it
};

struct SleepCall {
    toolkit::Instant at;
    int milliseconds;
};

class SimDesktop : public toolkit::Desktop {
public:
    explicit SimDesktop(SimClock& clock) : clock_(clock) {}

    void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                     std::uintptr_t extraInfo) override;
    std::int16_t GetAsyncKeyState(int virtualKey) override;
    void SetWindowPos(toolkit::WindowHandle window, toolkit::WindowHandle insertAfter, int x, int y, int cx,
                      int cy, std::uint32_t flags) override;
    void ShellExecute(toolkit::WindowHandle owner, std::string_view operation, std::string_view file,
                      int showCommand) override;
    void Shell(const toolkit::SystemCommand& command, int windowStyle) override;
    void Sleep(int milliseconds) override;
    toolkit::WindowHandle WindowUnderPointer() override { return pointerWindow; }

    // --- scripting ---
    // F9 goes down at `from` and comes up at `from + held`.
    void pressF9(toolkit::Instant from, toolkit::Duration held);
    // Whether the system can start its shutdown command.
    void setShellWorks(bool works) { shellWorks_ = works; }
    // Long runs keep only counts: the mouse events and key queries are not stored one by one.
    void setKeepDetails(bool keep) { keepDetails_ = keep; }

    // The window that holds the keyboard focus of the desktop; 0 while a window of another program has it.
    toolkit::WindowHandle focusedWindow = 0;
    // The program's window under the pointer; 0 while the pointer is elsewhere.
    toolkit::WindowHandle pointerWindow = 0;

    // --- the record ---
    std::vector<MouseEventCall> mouseEvents;
    std::vector<KeyQueryCall> keyQueries;
    std::vector<TopMostCall> topMostCalls;
    std::vector<UrlOpenCall> urlOpens;
    std::vector<ShellCall> shellCalls;
    std::vector<SleepCall> sleeps;
    std::uint64_t mouseEventCount = 0;
    std::uint64_t keyQueryCount = 0;

private:
    struct KeyPress {
        toolkit::Instant down;
        toolkit::Instant up;
    };

    SimClock& clock_;
    std::vector<KeyPress> f9Presses_;
    toolkit::Instant lastF9Query_{-1};
    bool shellWorks_ = true;
    bool keepDetails_ = true;
};

} // namespace tavrel::sim
