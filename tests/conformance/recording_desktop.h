#pragma once
// The desktop services a conformance driver gives the program: the clicks and the commands the program
// hands the system are recorded with their time and never made; the key state, the window order, the
// window under the pointer and the pause go to the realisation's own services. Windows' headers stay out of
// here (the button flags' names are macros there).
#include "tests/conformance/driver.h"
#include "toolkit/clock.h"
#include "toolkit/desktop.h"

#include <string>
#include <vector>

namespace tavrel::conformance {

class RecordingDesktop : public toolkit::ButtonDesktop {
public:
    RecordingDesktop(toolkit::Desktop& real, const toolkit::Clock& clock) : real_(real), clock_(clock) {}

    void button(toolkit::ButtonEvent event) override {
        events_.push_back({event.button, event.pressed, clock_.now()});
    }
    std::int16_t GetAsyncKeyState(int virtualKey) override { return real_.GetAsyncKeyState(virtualKey); }
    void SetWindowPos(toolkit::WindowHandle window, toolkit::WindowHandle insertAfter, int x, int y, int cx,
                      int cy, std::uint32_t flags) override {
        real_.SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
    }
    void ShellExecute(toolkit::WindowHandle owner, std::string_view operation, std::string_view file,
                      int showCommand) override;
    void Shell(const toolkit::SystemCommand& command, int windowStyle) override;
    void Sleep(int milliseconds) override { real_.Sleep(milliseconds); }
    toolkit::WindowHandle WindowUnderPointer() override { return real_.WindowUnderPointer(); }

    // What was recorded from `mark` on, with times relative to it.
    std::vector<ButtonEvent> buttonEventsSince(toolkit::Instant mark) const;
    std::vector<Command> commandsSince(toolkit::Instant mark) const;

private:
    struct Event {
        MouseButton button;
        bool press;
        toolkit::Instant at;
    };
    struct Line {
        std::string line;
        toolkit::Instant at;
    };

    toolkit::Desktop& real_;
    const toolkit::Clock& clock_;
    std::vector<Event> events_;
    std::vector<Line> commands_;
};

} // namespace tavrel::conformance
