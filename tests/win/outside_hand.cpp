#include "tests/win/outside_hand.h"

#include "platform/win32/windows_api.h"

#include <cstdio>

namespace tavrel::wintest {
namespace {

// One line of the runner's answer, without its end.
std::string readAnswer() {
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    std::string line;
    char c = 0;
    DWORD read = 0;
    while (::ReadFile(input, &c, 1, &read, nullptr) != FALSE && read == 1 && c != '\n') {
        line += c;
    }
    return line;
}

} // namespace

bool OutsideHand::xdotool(const std::string& arguments) {
    std::printf("xdotool: %s\n", arguments.c_str());
    std::fflush(stdout);
    const std::string answer = readAnswer();
    if (answer != "done") {
        std::printf("the runner's hand: %s\n", answer.empty() ? "no answer" : answer.c_str());
        std::fflush(stdout);
        return false;
    }
    return true;
}

} // namespace tavrel::wintest
