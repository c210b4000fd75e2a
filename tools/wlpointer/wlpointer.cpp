// wlpointer: a virtual pointer of the tests' own at the wlroots compositor named by WAYLAND_DISPLAY, held
// open while it runs, so that the compositor's seat has a pointer (a headless Sway has no input device)
// and the test can move and press it as a person would a mouse. It reads one command a line:
//     move X Y WIDTH HEIGHT   the pointer to (X, Y) of a WIDTH x HEIGHT frame over the whole layout
//     press B | release B | click B      a button: 1 left, 2 middle, 3 right
// and answers each with "ok" once the compositor has handled it ("error ..." for what it cannot read).
// It says "ready" once its pointer is there, and ends at the end of its input or when the compositor goes.
#include "platform/linux/wayland/virtual_pointer.h"

#include <linux/input-event-codes.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace {

using tavrel::linuxqt::VirtualPointer;
using tavrel::linuxqt::WaylandConnection;

constexpr int answerTimeoutMs = 5000;

std::optional<unsigned> evdevCode(unsigned button) {
    switch (button) {
    case 1:
        return BTN_LEFT;
    case 2:
        return BTN_MIDDLE;
    case 3:
        return BTN_RIGHT;
    default:
        return std::nullopt;
    }
}

// Carries out one command; false when it does not read.
bool carryOut(const std::string& line, VirtualPointer& pointer) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "move") {
        unsigned x = 0;
        unsigned y = 0;
        unsigned width = 0;
        unsigned height = 0;
        if (!(words >> x >> y >> width >> height) || width == 0 || height == 0) {
            return false;
        }
        pointer.moveTo(x, y, width, height);
        return true;
    }
    unsigned button = 0;
    if (!(words >> button)) {
        return false;
    }
    const std::optional<unsigned> code = evdevCode(button);
    if (!code) {
        return false;
    }
    if (command == "press" || command == "click") {
        pointer.button(*code, true);
    }
    if (command == "release" || command == "click") {
        pointer.button(*code, false);
    }
    return command == "press" || command == "release" || command == "click";
}

} // namespace

int main() {
    const std::unique_ptr<WaylandConnection> connection = WaylandConnection::open(answerTimeoutMs);
    if (!connection) {
        std::fputs("wlpointer: no Wayland compositor answered (WAYLAND_DISPLAY)\n", stderr);
        return 2;
    }
    if (connection->virtualPointerManager() == nullptr) {
        std::fputs("wlpointer: the compositor offers no virtual pointer (zwlr_virtual_pointer_manager_v1)\n",
                   stderr);
        return 2;
    }
    VirtualPointer pointer(*connection);
    if (!connection->roundtrip(answerTimeoutMs)) {
        std::fputs("wlpointer: the compositor did not take the virtual pointer\n", stderr);
        return 2;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!carryOut(line, pointer)) {
            std::cout << "error: cannot read '" << line << "'" << std::endl;
            continue;
        }
        if (!connection->roundtrip(answerTimeoutMs)) {
            std::fputs("wlpointer: the compositor went away\n", stderr);
            return 1;
        }
        std::cout << "ok" << std::endl;
    }
    return 0;
}
