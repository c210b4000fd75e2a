#include "tests/conformance/recording_desktop.h"

namespace tavrel::conformance {

namespace {

Ms since(toolkit::Instant mark, toolkit::Instant at) {
    return std::chrono::duration_cast<Ms>(at - mark);
}

} // namespace

void RecordingDesktop::ShellExecute(toolkit::WindowHandle, std::string_view operation, std::string_view file,
                                    int) {
    commands_.push_back({std::string(operation) + " " + std::string(file), clock_.now()});
}

void RecordingDesktop::Shell(const toolkit::SystemCommand& command, int) {
    commands_.push_back({std::string(command.commandLine), clock_.now()});
}

std::vector<ButtonEvent> RecordingDesktop::buttonEventsSince(toolkit::Instant mark) const {
    std::vector<ButtonEvent> seen;
    for (const Event& event : events_) {
        if (event.at >= mark) {
            seen.push_back({event.button, event.press, since(mark, event.at)});
        }
    }
    return seen;
}

std::vector<Command> RecordingDesktop::commandsSince(toolkit::Instant mark) const {
    std::vector<Command> seen;
    for (const Line& command : commands_) {
        if (command.at >= mark) {
            seen.push_back({command.line, since(mark, command.at)});
        }
    }
    return seen;
}

} // namespace tavrel::conformance
