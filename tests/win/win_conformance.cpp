// tavrel_win_conformance [--hand] [--emulated] [SCENARIO...]: the one table of user scenarios played on the
// Windows toolkit, in process under wine, with real input: pointer, wheel and keys through SendInput into the
// system's input queue; the window manager's minimise, restore and close as the system commands it
// sends; the end of the session as the messages the system sends. Minutes pass by moving the toolkit's
// clock forward, so a countdown scenario takes seconds. With --hand the test runner lends its hand from
// outside wine (outside_hand.h): another program's window clicked into and F9 pressed while it has the
// keyboard, and the title bar held down while time passes, all at the X server; the other program is a
// window of the runner's (tools/win_click_target) in a process of its own. The program's clicks and
// commands are recorded, never made. Prints one line per scenario (ok, FAILED with the failed checks, or
// SKIPPED with the reason) and the time each took. With --emulated (the program's instructions emulated,
// as the 32-bit build is here) the presses are checked by count and order, not by their times.
#include "platform/win32/win_text.h"
#include "tests/conformance/runner.h"
#include "tests/conformance/scenario.h"
#include "tests/win/outside_hand.h"
#include "tests/win/win_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    using namespace tavrel::conformance;
    std::vector<std::string> only;
    std::unique_ptr<tavrel::wintest::OutsideHand> hand;
    bool emulated = false;
    for (int i = 1; i < argc; ++i) {
        if (std::wstring_view(argv[i]) == L"--hand") {
            hand = std::make_unique<tavrel::wintest::OutsideHand>();
        } else if (std::wstring_view(argv[i]) == L"--emulated") {
            emulated = true;
        } else {
            only.push_back(tavrel::win32::narrow(argv[i]));
        }
    }
    const auto began = std::chrono::steady_clock::now();
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (const Scenario& scenario : scenarios()) {
        if (!only.empty() && std::find(only.begin(), only.end(), std::string(scenario.name)) == only.end()) {
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        Outcome outcome;
        {
            WinDriver driver(hand.get(), emulated);
            outcome = play(scenario, driver);
            for (const std::string& problem : driver.problems()) {
                outcome.failures.push_back(std::string(scenario.name) + ": " + problem);
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (outcome.skipped) {
            ++skipped;
            std::printf("SKIPPED %s: %s\n", std::string(scenario.name).c_str(), outcome.skipped->c_str());
        } else if (outcome.failures.empty()) {
            ++passed;
            std::printf("ok      %s (%.1f s)\n", std::string(scenario.name).c_str(), seconds);
        } else {
            ++failed;
            for (const std::string& failure : outcome.failures) {
                std::printf("FAILED  %s (%.1f s)\n", failure.c_str(), seconds);
            }
        }
        std::fflush(stdout);
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (emulated) {
        std::printf(
            "under emulation the presses' times are the emulation's: their count and order were checked\n");
    }
    std::printf("win conformance: %d passed, %d failed, %d skipped in %.0f s\n", passed, failed, skipped,
                total);
    return failed == 0 ? 0 : 1;
}
