#pragma once
// Input from outside wine, as a person gives it: XTest on the X display wine draws on. There a key
// goes to the window the window manager focused, in whichever process, and wine turns the X key state
// into the one every process's GetAsyncKeyState reads; a key sent with SendInput reaches only the
// process that sends it. A program under wine cannot reach X itself, so the test runner
// (run_win_tests.py) lends its hand: the program writes one request line to its standard output,
//     xdotool: ARGUMENT...
// the runner runs xdotool with those arguments on the session's display and answers "done" (or
// "failed: WHY") on the program's standard input once xdotool has ended. One request at a time.
#include <string>

namespace tavrel::wintest {

class OutsideHand {
public:
    // Whether xdotool did what was asked.
    bool xdotool(const std::string& arguments);
};

} // namespace tavrel::wintest
